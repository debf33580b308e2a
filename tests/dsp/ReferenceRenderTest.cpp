// Holds the voice to reference renders of the first factory kit made by an independent
// implementation: 0.1 s of left, right, room and oscillator 1 frequency per pad, and each
// voice's full length.
#include "dsp/Voice.h"
#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One entry of the index. Both maps are keyed by the names in the JSON, and everything is held as
// double until the test casts it to the type the voice takes.
struct ReferenceCase
{
    std::string name;
    std::map<std::string, double> params;
    std::map<std::string, double> settings; // sampleRate, velocity, pitchRatio, seed, order, samples, fullLength
};

// A file that cannot be opened comes back as an empty string rather than an error, so callers
// notice it by the size of what they get.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bytes beyond the last whole float are dropped, and an absent file gives an empty vector.
std::vector<float> readFloats(const std::string& path)
{
    const std::string bytes = readFile(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float)); // little-endian, as this machine
    return values;
}

// Every "key": number pair in the text; keys with other values are passed over.
std::map<std::string, double> numbersIn(const std::string& text)
{
    std::map<std::string, double> out;
    // A quote that does not open a key moves the search on by one quote only, which puts it back
    // in step after a string value: in "a": "b", "c": 1 the pairs starting at either quote of b
    // fail the colon test, then c is found.
    for (std::size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1))
    {
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            continue;
        // The colon was found inside the text, so this points at the terminator at worst, where
        // strtod reads nothing and leaves end at from.
        const char* const from = text.c_str() + close + 2;
        char* end = nullptr;
        const double value = std::strtod(from, &end);
        if (end != from)
            out[text.substr(open + 1, close - open - 1)] = value;
        open = close;
    }
    return out;
}

// The index is small and regular: cases of a name, a flat params object and flat numbers.
std::vector<ReferenceCase> loadIndex()
{
    const std::string json = readFile(std::string(TUMBALO_REFERENCE_DIR) + "/index.json");
    std::vector<ReferenceCase> cases;
    const std::string nameKey = "\"name\": \"";
    for (std::size_t at = json.find(nameKey); at != std::string::npos;)
    {
        const std::size_t next = json.find(nameKey, at + 1);
        // A block runs from one name key to the next, the last one to the end of the text.
        const std::string block = json.substr(at, next == std::string::npos ? std::string::npos : next - at);
        ReferenceCase c;
        c.name = block.substr(nameKey.size(), block.find('"', nameKey.size()) - nameKey.size());
        // The params object is flat, so the first closing brace ends it; numbers after that brace
        // are the settings.
        const std::size_t open = block.find('{'), close = block.find('}');
        c.params = numbersIn(block.substr(open, close - open));
        c.settings = numbersIn(block.substr(close));
        cases.push_back(c);
        at = next;
    }
    return cases;
}

drum::PadParams recordFrom(const std::map<std::string, double>& values)
{
    // The cases predate the strike settings, which stay at 0 as in every strike they describe.
    drum::PadParams p;
    // Stops before the first strike setting. A parameter absent from the index makes at() throw,
    // which fails the test instead of leaving a default.
    for (int i = 0; i < drum::indexOf(drum::kFirstStrikeParam); ++i)
        drum::setFieldValue(p, drum::padParamAt(i), static_cast<float>(values.at(drum::kPadParamTable[i].id)));
    return p;
}
} // namespace

TEST(ReferenceRenders, FirstKitMatchesTheIndependentRenders)
{
    const auto cases = loadIndex();
    ASSERT_EQ(cases.size(), 12u);

    for (std::size_t pad = 0; pad < cases.size(); ++pad)
    {
        const ReferenceCase& c = cases[pad];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.params.size(), 28u);
        const drum::PadParams record = recordFrom(c.params);
        // Not fatal: the render below uses the reference's own record, so it is still compared
        // when the kit data differs.
        EXPECT_TRUE(record == drum::factoryPad(0, static_cast<int>(pad))) << "kit data differs from the reference";

        const std::string base = std::string(TUMBALO_REFERENCE_DIR) + "/" + c.name;
        const auto left = readFloats(base + ".left.f32");
        const auto right = readFloats(base + ".right.f32");
        const auto room = readFloats(base + ".room.f32");
        const auto freq = readFloats(base + ".freq1.f32");
        const auto samples = static_cast<std::size_t>(c.settings.at("samples"));
        ASSERT_EQ(left.size(), samples);
        ASSERT_EQ(freq.size(), samples);

        float peak = 0.0f;
        for (std::size_t i = 0; i < samples; ++i)
            peak = std::max({ peak, std::fabs(left[i]), std::fabs(right[i]) });
        // An absolute floor plus a share of the loudest left or right sample: a peak of 0.5 allows
        // 6e-5.
        const float tolerance = 1e-5f + 1e-4f * peak;

        drum::Voice voice;
        voice.sampleRate = static_cast<float>(c.settings.at("sampleRate"));
        voice.start(static_cast<int>(pad), record, static_cast<float>(c.settings.at("velocity")),
                    static_cast<float>(c.settings.at("pitchRatio")), static_cast<std::uint32_t>(c.settings.at("seed")),
                    static_cast<std::uint64_t>(c.settings.at("order")));

        long length = 0;
        // Runs past the stored samples until the voice ends by itself, so that length counts the
        // whole strike.
        while (voice.active)
        {
            float l, r, s;
            voice.nextSample(l, r, s);
            const auto i = static_cast<std::size_t>(length++);
            if (i < samples)
            {
                ASSERT_NEAR(l, left[i], tolerance) << "left, sample " << i;
                ASSERT_NEAR(r, right[i], tolerance) << "right, sample " << i;
                ASSERT_NEAR(s, room[i], tolerance) << "room, sample " << i;
                ASSERT_NEAR(voice.frequency1, freq[i], 1e-5f * freq[i]) << "frequency, sample " << i;
            }
        }
        // Also catches a voice that stops before the stored samples run out, which the loop alone
        // would pass.
        EXPECT_EQ(length, static_cast<long>(c.settings.at("fullLength")));
    }
}
