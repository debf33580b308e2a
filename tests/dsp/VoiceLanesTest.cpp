// Voices side by side in lanes against the same voices rendered one after another, bit for bit:
// every factory pad, the edge records, changes and chokes while sounding, fewer voices than lanes,
// and the whole engine on its vector path against its scalar path.
#include "dsp/VoiceLanes.h"
#include "FloatBits.h"
#include "OnEachPath.h"
#include "WithField.h"
#include "dsp/Engine.h"
#include "dsp/VectorMath.h"
#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using drum::PadParam;
using drum::PadParams;
using drum::Voice;
using drum::VoiceLanes;
using floatbits::bitsOf;

namespace
{
struct Strike
{
    PadParams params;
    float velocity = 1.0f;
    float pitchRatio = 1.0f;
};

// What happens to every voice at sample `at` (a chunk edge), as the engine's refresh and its
// choke groups do it.
struct Event
{
    long at = -1;
    const PadParams* change = nullptr;
    bool choke = false;
};

// The voices' buffers, starting at values of their own since the renders add into them: one
// shared pair, or a pair per voice; one room buffer.
struct Outputs
{
    Outputs(int voices, int n, bool shared)
        : pairs(shared ? 1 : static_cast<std::size_t>(voices), std::vector<float>(2 * static_cast<std::size_t>(n))),
          room(static_cast<std::size_t>(n), 0.125f)
    {
        for (auto& pair : pairs)
        {
            std::fill(pair.begin(), pair.begin() + n, 0.25f);
            std::fill(pair.begin() + n, pair.end(), -0.5f);
        }
    }
    float* left(int voice) { return pairs[pairs.size() == 1 ? 0 : static_cast<std::size_t>(voice)].data(); }
    float* right(int voice, int n) { return left(voice) + n; }

    std::vector<std::vector<float>> pairs;
    std::vector<float> room;
};

void expectSameBits(const Outputs& a, const Outputs& b, long at)
{
    for (std::size_t p = 0; p < a.pairs.size(); ++p)
        for (std::size_t j = 0; j < a.pairs[p].size(); ++j)
            ASSERT_EQ(bitsOf(a.pairs[p][j]), bitsOf(b.pairs[p][j])) << "pair " << p << " value " << j << " from " << at;
    for (std::size_t j = 0; j < a.room.size(); ++j)
        ASSERT_EQ(bitsOf(a.room[j]), bitsOf(b.room[j])) << "room sample " << j << " from " << at;
}

void expectLanesMatchVoices(const std::vector<Strike>& strikes, float rate, int chunk, bool shared, long maxSamples,
                            Event event = {})
{
    const int count = static_cast<int>(strikes.size());
    std::vector<Voice> solo(strikes.size()), laned(strikes.size());
    for (int i = 0; i < count; ++i)
        for (auto* voices : { &solo, &laned })
        {
            Voice& v = (*voices)[static_cast<std::size_t>(i)];
            v.sampleRate = rate;
            v.start(i, strikes[static_cast<std::size_t>(i)].params, strikes[static_cast<std::size_t>(i)].velocity,
                    strikes[static_cast<std::size_t>(i)].pitchRatio, drum::kFirstSeed + drum::kSeedStep * i,
                    static_cast<std::uint64_t>(i));
        }
    auto lanes = std::make_unique<VoiceLanes>();

    bool sounding = true;
    for (long done = 0; done < maxSamples && sounding; done += chunk)
    {
        if (done == event.at)
            for (auto* voices : { &solo, &laned })
                for (Voice& v : *voices)
                {
                    if (event.change != nullptr)
                    {
                        v.params = *event.change;
                        v.updateCoefficients();
                    }
                    v.choked = v.choked || event.choke;
                }

        Outputs expected(count, chunk, shared), actual(count, chunk, shared);
        for (int i = 0; i < count; ++i)
            if (solo[static_cast<std::size_t>(i)].active)
                solo[static_cast<std::size_t>(i)].render(expected.left(i), expected.right(i, chunk),
                                                         expected.room.data(), chunk);
        Voice* group[VoiceLanes::kMaxLanes];
        float* left[VoiceLanes::kMaxLanes];
        float* right[VoiceLanes::kMaxLanes];
        int size = 0;
        for (int i = 0; i < count; ++i)
            if (laned[static_cast<std::size_t>(i)].active)
            {
                group[size] = &laned[static_cast<std::size_t>(i)];
                left[size] = actual.left(i);
                right[size++] = actual.right(i, chunk);
            }
        if (size > 0)
            lanes->render(group, left, right, actual.room.data(), size, chunk);

        expectSameBits(expected, actual, done);
        sounding = false;
        for (int i = 0; i < count; ++i)
        {
            const Voice& s = solo[static_cast<std::size_t>(i)];
            const Voice& l = laned[static_cast<std::size_t>(i)];
            ASSERT_EQ(l.active, s.active) << "voice " << i << " ended on another sample, chunk from " << done;
            if (s.active)
            {
                ASSERT_EQ(bitsOf(l.frequency1), bitsOf(s.frequency1)) << "voice " << i << " after " << done + chunk;
            }
            sounding = sounding || s.active;
        }
    }
}

} // namespace

class VoiceLanesTest : public OnEachPath
{
};

INSTANTIATE_TEST_SUITE_P(Paths, VoiceLanesTest,
                         testing::Values(drum::vecmath::Path::scalar, drum::vecmath::Path::avx2,
                                         drum::vecmath::Path::avx512),
                         pathName);

TEST_P(VoiceLanesTest, EveryFactoryPadSoundsAsItsOwnRender)
{
    // A full group of mixed pads (each pad in a different lane on each pass), each ending on its own
    // sample; shared and separate outputs; rates and chunk lengths vary between groups.
    const float rates[] = { 8000.0f, 44100.0f, 48000.0f, 96000.0f };
    const int chunks[] = { VoiceLanes::kChunk, 19, 1, VoiceLanes::kChunk };
    int round = 0;
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        for (int first = 0; first < drum::kNumPads; first += 4, ++round)
        {
            std::vector<Strike> strikes;
            for (int i = 0; i < VoiceLanes::width(GetParam()); ++i)
                strikes.push_back({ drum::factoryPad(kit, (first + 5 * i) % drum::kNumPads),
                                    0.4f + 0.08f * static_cast<float>(i), 0.75f + 0.1f * static_cast<float>(i) });
            const int k = round % 4;
            SCOPED_TRACE(testing::Message() << "kit " << kit << " from pad " << first << " at " << rates[k]);
            expectLanesMatchVoices(strikes, rates[k], chunks[k], round % 2 == 0, 13L * 96000);
        }
}

TEST_P(VoiceLanesTest, EdgeRecordsSoundAsTheirOwnRender)
{
    const PadParams snare = drum::factoryPad(0, 2); // tone, noise, click and drive all on
    const PadParams zap = drum::factoryPad(0, 4);   // both sweeps
    // clang-format off
    const std::vector<PadParams> records = {
        withField(snare, PadParam::wave1, 1),     withField(snare, PadParam::wave1, 2),
        withField(snare, PadParam::wave1, 3),     withField(snare, PadParam::wave2, 3),
        withField(snare, PadParam::wave1, 9),     withField(snare, PadParam::fm, 1),
        withField(snare, PadParam::ring, 1),      withField(snare, PadParam::noiseType, 0),
        withField(snare, PadParam::noiseType, 1), withField(snare, PadParam::noiseType, 2),
        withField(snare, PadParam::noiseType, 3), withField(snare, PadParam::noiseType, 7),
        withField(snare, PadParam::noiseColour, 1), withField(snare, PadParam::filterType, 1),
        withField(snare, PadParam::filterType, 2), withField(snare, PadParam::filterType, 3),
        withField(snare, PadParam::attack, 0.1f), withField(snare, PadParam::drive, 0),
        withField(snare, PadParam::oscLevel, 0),  withField(snare, PadParam::noise, 0),
        withField(snare, PadParam::click, 0),     withField(zap, PadParam::filterEnv, -1),
        withField(zap, PadParam::pitchEnv, 48),   withField(zap, PadParam::pitchDecay, 0.002f),
        withField(zap, PadParam::resonance, 1),   withField(zap, PadParam::cutoff, 20000),
        withField(zap, PadParam::cutoff, 20),     withField(zap, PadParam::pitch, 5000),
        withField(zap, PadParam::detune, 24),     withField(zap, PadParam::decay, 5),
        withField(zap, PadParam::drive, 1),       withField(withField(snare, PadParam::noiseType, 1), PadParam::noise, 0),
    };
    // clang-format on
    const float rates[] = { 8000.0f, 48000.0f, 192000.0f, 1200000.0f };
    const int chunks[] = { VoiceLanes::kChunk, 7, VoiceLanes::kChunk, 29 };
    const auto lanes = static_cast<std::size_t>(VoiceLanes::width(GetParam()));
    for (int shift = 0; shift < 2; ++shift)
        for (std::size_t first = 0; first < records.size(); first += lanes)
        {
            // Each record beside other ones on the second pass.
            std::vector<Strike> strikes;
            for (std::size_t i = 0; i < lanes; ++i)
                strikes.push_back(
                    { records[(first + i * (1 + 2 * static_cast<std::size_t>(shift))) % records.size()], 0.7f, 1.5f });
            const std::size_t k = (first / lanes + static_cast<std::size_t>(shift)) % 4;
            SCOPED_TRACE(testing::Message() << "records from " << first << " at " << rates[k]);
            expectLanesMatchVoices(strikes, rates[k], chunks[k], shift == 0,
                                   std::min(static_cast<long>(rates[k] / 2), 200000L));
        }
}

TEST_P(VoiceLanesTest, ChangesChokesAndFewerVoicesThanLanes)
{
    const PadParams zap = drum::factoryPad(0, 4);
    const PadParams snare = drum::factoryPad(0, 2);
    const PadParams hat = drum::factoryPad(0, drum::hihatOpen);
    // clang-format off
    const PadParams changes[] = {
        withField(zap, PadParam::cutoff, 300.0f), withField(zap, PadParam::detune, -5.0f),
        withField(zap, PadParam::noiseType, 2.0f), withField(zap, PadParam::drive, 0.8f),
        withField(hat, PadParam::noiseType, 0.0f), withField(zap, PadParam::wave1, 3.0f),
    };
    // clang-format on
    const std::vector<Strike> mixed = { { zap }, { snare, 0.5f }, { hat }, { zap, 0.9f, 2.0f } };
    for (const PadParams& change : changes)
        expectLanesMatchVoices(mixed, 48000.0f, VoiceLanes::kChunk, true, 30000, { 1984, &change });
    expectLanesMatchVoices(mixed, 48000.0f, 25, false, 30000, { 1000, nullptr, true });
    for (int count = 2; count < VoiceLanes::width(GetParam()); count += 3)
    {
        SCOPED_TRACE(testing::Message() << count << " voices");
        expectLanesMatchVoices(std::vector<Strike>(static_cast<std::size_t>(count), { hat, 0.6f }), 44100.0f,
                               VoiceLanes::kChunk, false, 100000);
    }
}

// The engine on its vector paths (voices in lanes of eight and of sixteen) against its scalar path
// (one after another): strikes between blocks, more voices than lanes, stealing and choke groups,
// each pad on its own pair of outputs, half of them with strikes shaped by velocity and chance.
TEST(EngineLanes, TheEngineSoundsTheSameOnEveryPath)
{
    using drum::vecmath::Path;
    const floatbits::FloatMode mode { true };
    // Bursts that fill the pool and steal from it, on pads of short and differing decays: the voices
    // end one by one inside blocks, so groups split, merge and trade voices between chunks.
    constexpr int kBlock = 300, kBlocks = 600;
    const auto renderOn = [](Path path) {
        std::vector<float> out;
        if (drum::vecmath::forcePath(path) != path)
            return out;
        auto engine = std::make_unique<drum::Engine>();
        engine->prepare(48000.0f);
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            engine->pads[pad] = withField(drum::factoryPad(pad % drum::kNumKits, pad), PadParam::decay,
                                          0.02f + 0.013f * static_cast<float>(pad));
            if (pad % 2 == 1) // strikes shaped by their velocity and their own chance
                for (const auto& [setting, value] : { std::pair { PadParam::velPitch, 7.0f },
                                                      { PadParam::velCutoff, 1.5f },
                                                      { PadParam::velNoise, 0.5f },
                                                      { PadParam::varPitch, 40.0f },
                                                      { PadParam::varDecay, 0.3f } })
                    engine->pads[pad] = withField(engine->pads[pad], setting, value);
        }
        std::vector<float> buffers(static_cast<std::size_t>(2 * drum::kNumPads + 1) * kBlock);
        drum::PadOutputs outputs;
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            outputs.left[pad] = buffers.data() + 2 * pad * kBlock;
            outputs.right[pad] = outputs.left[pad] + kBlock;
        }
        outputs.room = buffers.data() + 2 * drum::kNumPads * kBlock;
        for (int b = 0; b < kBlocks; ++b)
        {
            for (int s = 0; s < (b % 40 == 0 ? 24 : b % 40 == 20 ? 11 : 0); ++s)
                engine->trigger((b * 5 + s * 7) % drum::kNumPads, 0.3f + 0.05f * static_cast<float>(s), 1.0f);
            std::fill(buffers.begin(), buffers.end(), 0.0f);
            engine->render(outputs, kBlock);
            out.insert(out.end(), buffers.begin(), buffers.end());
        }
        return out;
    };
    const std::vector<float> scalar = renderOn(Path::scalar);
    ASSERT_GT(*std::max_element(scalar.begin(), scalar.end()), 0.1f);
    int compared = 0;
    for (const Path path : { Path::avx2, Path::avx512 })
    {
        const std::vector<float> laned = renderOn(path);
        if (laned.empty())
            continue; // the processor lacks this path
        ++compared;
        ASSERT_EQ(scalar.size(), laned.size());
        for (std::size_t i = 0; i < scalar.size(); ++i)
            ASSERT_EQ(bitsOf(scalar[i]), bitsOf(laned[i])) << "value " << i << " on path " << static_cast<int>(path);
    }
    drum::vecmath::forceScalar(false);
    if (compared == 0)
        GTEST_SKIP() << "this processor has no vector path";
}
