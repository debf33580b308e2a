// How velocity and chance shape a strike: each setting's formula at a few velocities and its limits,
// the variations' spread and repeatability, and the records of today unchanged while all are 0.
#include "dsp/StrikeShape.h"
#include "Measure.h"
#include "WithField.h"
#include "dsp/Engine.h"
#include "dsp/VoiceRules.h"
#include "kit/FactoryKits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using drum::PadParam;
using drum::PadParams;

namespace
{
constexpr float kSoft = 64.0f / 127.0f;

bool sameBits(const PadParams& a, const PadParams& b) { return std::memcmp(&a, &b, sizeof(PadParams)) == 0; }

// A pad with every section on, so that each shaped field has something to act on.
PadParams fullPad()
{
    PadParams p = drum::factoryPad(0, drum::snare);
    p.noise = 0.6f;
    p.click = 0.4f;
    return p;
}

struct Case
{
    PadParam setting;
    float value;
    float velocity;
    PadParam field; // the shaped field looked at
    double factor;  // what it is multiplied by
};
} // namespace

TEST(StrikeShape, EachVelocitySettingFollowsItsFormula)
{
    // clang-format off
    const Case cases[] = {
        // v = 1: every setting leaves the strike as the knobs say.
        { PadParam::velPitch,  24,    1.0f,  PadParam::pitch,      1.0 },
        { PadParam::velDecay,  1,     1.0f,  PadParam::decay,      1.0 },
        { PadParam::velCutoff, -4,    1.0f,  PadParam::cutoff,     1.0 },
        { PadParam::velNoise,  1,     1.0f,  PadParam::noise,      1.0 },
        // v = 0: the full reach of each.
        { PadParam::velPitch,  12,    0.0f,  PadParam::pitch,      0.5 },
        { PadParam::velPitch,  -24,   0.0f,  PadParam::pitch,      4.0 },
        { PadParam::velDecay,  1,     0.0f,  PadParam::decay,      0.5 },
        { PadParam::velDecay,  1,     0.0f,  PadParam::noiseDecay, 0.5 },
        { PadParam::velDecay,  -1,    0.0f,  PadParam::decay,      2.0 },
        { PadParam::velCutoff, 2,     0.0f,  PadParam::cutoff,     0.25 },
        { PadParam::velCutoff, -4,    0.0f,  PadParam::cutoff,     16.0 },
        { PadParam::velNoise,  1,     0.0f,  PadParam::noise,      0.0 },
        { PadParam::velNoise,  1,     0.0f,  PadParam::click,      0.0 },
        { PadParam::velNoise,  -1,    0.0f,  PadParam::click,      2.0 },
        { PadParam::velNoise,  0.25f, 0.0f,  PadParam::noise,      0.75 },
        // v = 64/127: on the way.
        { PadParam::velPitch,  12,    kSoft, PadParam::pitch,      std::exp2(-(1.0 - 64.0 / 127.0)) },
        { PadParam::velDecay,  0.5f,  kSoft, PadParam::decay,      std::exp2(-0.5 * (1.0 - 64.0 / 127.0)) },
        { PadParam::velCutoff, 2,     kSoft, PadParam::cutoff,     std::exp2(-2.0 * (1.0 - 64.0 / 127.0)) },
        { PadParam::velNoise,  1,     kSoft, PadParam::click,      64.0 / 127.0 },
    };
    // clang-format on
    const PadParams pad = fullPad();
    for (const Case& c : cases)
    {
        const PadParams shaped = drum::shapedForStrike(withField(pad, c.setting, c.value), c.velocity, {});
        const double expected = drum::fieldValue(pad, c.field) * c.factor;
        EXPECT_NEAR(drum::fieldValue(shaped, c.field), expected, 2e-6 * std::fabs(expected))
            << drum::padParamInfo(c.setting).id << " " << c.value << " at " << c.velocity << " on "
            << drum::padParamInfo(c.field).id;
    }
}

TEST(StrikeShape, AVelocityOutsideZeroToOneCountsAsTheNearestEnd)
{
    const PadParams pad = withField(fullPad(), PadParam::velPitch, 12.0f);
    EXPECT_EQ(drum::shapedForStrike(pad, 1.5f, {}).pitch, pad.pitch);
    EXPECT_EQ(drum::shapedForStrike(pad, -1.0f, {}).pitch, pad.pitch * 0.5f);
    EXPECT_EQ(drum::shapedForStrike(pad, std::nanf(""), {}).pitch, pad.pitch * 0.5f);
}

TEST(StrikeShape, VariationsSpreadWithinTheirRangesAndRepeat)
{
    PadParams pad = fullPad();
    pad.varPitch = 50.0f;
    pad.varDecay = 0.5f;
    pad.varLevel = 6.0f;
    pad.varCutoff = 1.0f;
    double low[4] = { 1e9, 1e9, 1e9, 1e9 }, high[4] = { -1e9, -1e9, -1e9, -1e9 };
    std::uint32_t seed = drum::kFirstSeed;
    for (int strike = 0; strike < 2000; ++strike, seed += drum::kSeedStep)
    {
        const PadParams shaped = drum::shapedForStrike(pad, 1.0f, drum::drawsForStrike(seed));
        const double spread[4] = { 1200.0 * std::log2(shaped.pitch / pad.pitch), shaped.decay / pad.decay,
                                   shaped.level - pad.level, std::log2(shaped.cutoff / pad.cutoff) };
        ASSERT_NEAR(shaped.noiseDecay / pad.noiseDecay, shaped.decay / pad.decay, 1e-6);
        for (int i = 0; i < 4; ++i)
        {
            low[i] = std::min(low[i], spread[i]);
            high[i] = std::max(high[i], spread[i]);
        }
        ASSERT_TRUE(sameBits(shaped, drum::shapedForStrike(pad, 1.0f, drum::drawsForStrike(seed))));
    }
    const double bound[4][2] = { { -50, 50 }, { 0.5, 1.5 }, { -6, 6 }, { -1, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        const double width = bound[i][1] - bound[i][0];
        EXPECT_GE(low[i], bound[i][0] - 1e-4 * width) << i;
        EXPECT_LE(high[i], bound[i][1] + 1e-4 * width) << i;
        // 2000 uniform draws reach within 1 % of both ends.
        EXPECT_LT(low[i], bound[i][0] + 0.01 * width) << i;
        EXPECT_GT(high[i], bound[i][1] - 0.01 * width) << i;
    }
}

TEST(StrikeShape, TheFourDrawsAreIndependentOfEachOtherAndOfTheNoise)
{
    // Neighbouring seeds of the engine's sequence give draws that do not follow each other, and a
    // strike's draws are not its noise's first numbers.
    std::uint32_t seed = drum::kFirstSeed;
    int pitchAboveDecay = 0, risingPitch = 0;
    float lastPitch = 0.0f;
    for (int strike = 0; strike < 1000; ++strike, seed += drum::kSeedStep)
    {
        const drum::StrikeDraws draws = drum::drawsForStrike(seed);
        pitchAboveDecay += draws.pitch > draws.decay ? 1 : 0;
        risingPitch += draws.pitch > lastPitch ? 1 : 0;
        lastPitch = draws.pitch;
        ASSERT_NE(draws.pitch, drum::voicerules::toRandom(drum::voicerules::xorshift(seed)));
    }
    EXPECT_NEAR(pitchAboveDecay, 500, 60);
    EXPECT_NEAR(risingPitch, 500, 60);
}

TEST(StrikeShape, WithEverySettingAt0EveryPadIsItsRecordBitForBit)
{
    const drum::StrikeDraws extremes[] = { {}, { -1.0f, -1.0f, -1.0f, -1.0f }, { 0.99f, 0.99f, 0.99f, 0.99f } };
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            const PadParams record = drum::factoryPad(kit, pad);
            for (const float velocity : { 0.0f, 1.0f / 127.0f, kSoft, 1.0f })
                for (const auto& draws : extremes)
                    ASSERT_TRUE(sameBits(drum::shapedForStrike(record, velocity, draws), record))
                        << "kit " << kit << " pad " << pad << " at " << velocity;
        }
}

TEST(StrikeShape, TheVoicesLimitsStillHoldAtTheExtremes)
{
    // The highest pitch and cutoff pushed four octaves further, the shortest decays halved and
    // varied down: the voice clamps them as it clamps the knobs, and the strike stays finite.
    PadParams p = fullPad();
    p.pitch = 5000.0f;
    p.cutoff = 20000.0f;
    p.decay = 0.01f;
    p.noiseDecay = 0.005f;
    p.velPitch = -24.0f;
    p.velCutoff = -4.0f;
    p.velDecay = 1.0f;
    p.varDecay = 0.5f;
    p.varLevel = 6.0f;
    p.level = 6.0f;
    for (const float rate : { 8000.0f, 48000.0f, 192000.0f })
    {
        const auto out = measure::renderVoice(p, rate, static_cast<long>(rate), 0.0f);
        EXPECT_TRUE(out.ended) << rate;
        for (const float f : out.frequency1)
            ASSERT_LE(f, 0.45f * rate);
        for (const float s : out.left)
            ASSERT_TRUE(std::isfinite(s) && std::fabs(s) < 16.0f);
    }
}

// The engine: a sounding strike keeps its shape through record changes, and the same notes give
// the same samples from a fresh engine.
TEST(StrikeShape, ASoundingStrikeKeepsItsShapeWhenTheRecordChanges)
{
    drum::Engine engine;
    engine.prepare(48000.0f);
    engine.pads[0] = withField(withField(fullPad(), PadParam::velPitch, 12.0f), PadParam::varCutoff, 0.5f);
    engine.trigger(0, 0.0f, 1.0f);
    const drum::Voice& voice = engine.voices[0];
    const float cutoffFactor = voice.params.cutoff / engine.pads[0].cutoff;
    EXPECT_EQ(voice.params.pitch, engine.pads[0].pitch * 0.5f);

    engine.pads[0].pitch = 100.0f;
    engine.pads[0].cutoff = 2000.0f;
    engine.render(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(voice.params.pitch, 50.0f);
    EXPECT_FLOAT_EQ(voice.params.cutoff / 2000.0f, cutoffFactor);
    EXPECT_NE(cutoffFactor, 1.0f);
    EXPECT_TRUE(voice.padRecord == engine.pads[0]);
}

TEST(StrikeShape, TheSameNotesGiveTheSameSamplesAndVariedStrikesDiffer)
{
    const auto play = [] {
        auto engine = std::make_unique<drum::Engine>();
        engine->prepare(48000.0f);
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            engine->pads[pad] = drum::factoryPad(0, pad);
            engine->pads[pad].varPitch = 30.0f;
            engine->pads[pad].varLevel = 2.0f;
        }
        std::vector<float> out(48000 * 3, 0.0f);
        for (int strike = 0; strike < 8; ++strike)
        {
            engine->trigger(drum::snare, 0.8f, 1.0f);
            float* at = out.data() + strike * 6000 * 3;
            engine->render(at, at + 6000, at + 12000, 6000);
        }
        return out;
    };
    const std::vector<float> first = play(), second = play();
    ASSERT_GT(*std::max_element(first.begin(), first.end()), 0.1f);
    ASSERT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);

    // Two strikes of the same pad at the same velocity: the varied pitch and level part them.
    drum::Engine engine;
    engine.pads[drum::snare] = withField(fullPad(), PadParam::varPitch, 30.0f);
    engine.trigger(drum::snare, 0.8f, 1.0f);
    engine.trigger(drum::snare, 0.8f, 1.0f);
    EXPECT_NE(engine.voices[0].params.pitch, engine.voices[1].params.pitch);
    EXPECT_EQ(engine.voices[0].rngState, engine.seedCounter - drum::kSeedStep); // the noise starts as ever
}
