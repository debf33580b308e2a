#include "LiteralVoice.h"
#include "Measure.h"

#include "WithField.h"
#include "dsp/Voice.h"
#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using drum::PadParams;

namespace
{
int ulpDistance(float a, float b)
{
    if (a == b)
        return 0;
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if ((ia < 0) != (ib < 0))
        return std::numeric_limits<int>::max();
    return std::abs(ia - ib);
}

// Steps the real voice and the literal transcription side by side and demands identical output.
// The drive stage is the one place allowed to differ: its tanh is more exact than the library's,
// so outputs of a driven record may differ by the library's rounding error.
// `change` (optional) is applied to both records at sample changeAt, as the engine's refresh does.
void expectIdentical(const PadParams& params, float sampleRate, float velocity, float pitchRatio, long maxSamples,
                     const PadParams* change = nullptr, long changeAt = 0)
{
    drum::Voice voice;
    voice.sampleRate = sampleRate;
    voice.start(0, params, velocity, pitchRatio, measure::kFirstSeed, 1);
    literal::Voice reference;
    reference.sr = sampleRate;
    reference.start(params, velocity, pitchRatio, measure::kFirstSeed);

    const int allowedUlps = params.drive > 0.001f || (change && change->drive > 0.001f) ? 6 : 0;
    for (long i = 0; i < maxSamples && reference.active; ++i)
    {
        if (change && i == changeAt)
        {
            voice.params = *change;
            voice.updateCoefficients();
            reference.P = *change;
            reference.update();
        }
        ASSERT_TRUE(voice.active) << "ended early at sample " << i;
        float l, r, s, el, er, es;
        voice.nextSample(l, r, s);
        reference.next(el, er, es);
        ASSERT_LE(ulpDistance(l, el), allowedUlps) << "left at sample " << i << ": " << l << " vs " << el;
        ASSERT_LE(ulpDistance(r, er), allowedUlps) << "right at sample " << i << ": " << r << " vs " << er;
        ASSERT_LE(ulpDistance(s, es), allowedUlps) << "room at sample " << i << ": " << s << " vs " << es;
        ASSERT_EQ(voice.frequency1, reference.frequency1) << "frequency at sample " << i;
    }
    EXPECT_EQ(voice.active, reference.active);
}
} // namespace

TEST(Voice, EveryFactoryPadMatchesTheLiteralTranscriptionAtEveryRate)
{
    for (float rate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f })
        for (int kit = 0; kit < drum::kNumKits; ++kit)
            for (int pad = 0; pad < drum::kNumPads; ++pad)
            {
                SCOPED_TRACE(testing::Message() << "kit " << kit << " pad " << pad << " at " << rate);
                expectIdentical(drum::factoryPad(kit, pad), rate, 1.0f, 1.0f, 13L * static_cast<long>(rate));
            }
}

TEST(Voice, EdgeRecordsMatchTheLiteralTranscription)
{
    using P = drum::PadParam;
    const PadParams base = drum::factoryPad(0, 2); // snare: tone, noise, click and drive all on
    // clang-format off
    const struct
    {
        P field;
        float value;
    } cases[] = {
        { P::attack, 0.1f },    { P::attack, 0.0005f }, { P::attack, 0.5f },    { P::fm, 1.0f },
        { P::ring, 1.0f },      { P::wave1, 3 },        { P::wave2, 2 },        { P::wave1, 9 },
        { P::noiseType, 1 },    { P::noiseType, 2 },    { P::noiseType, 3 },    { P::noiseType, 7 },
        { P::noiseColour, 0 },  { P::noiseColour, 1 },  { P::noiseColour, 0.5f }, { P::noiseColour, 0.4999f },
        { P::filterType, 1 },   { P::filterType, 2 },   { P::filterType, 3 },   { P::filterEnv, -1 },
        { P::filterEnv, 1 },    { P::resonance, 1 },    { P::cutoff, 20000 },   { P::cutoff, 20 },
        { P::pitch, 5000 },     { P::pitch, 20 },       { P::pitchEnv, 48 },    { P::pitchDecay, 0.002f },
        { P::detune, 24 },      { P::detune, -24 },     { P::drive, 1 },        { P::pan, -1 },
        { P::pan, 1 },          { P::pan, 3 },          { P::level, 6 },        { P::decay, 5 },
    };
    // clang-format on
    for (const auto& c : cases)
        for (float rate : { 8000.0f, 48000.0f, 192000.0f })
        {
            SCOPED_TRACE(testing::Message()
                         << drum::kPadParamTable[drum::indexOf(c.field)].id << " = " << c.value << " at " << rate);
            expectIdentical(withField(base, c.field, c.value), rate, 0.7f, 1.5f, static_cast<long>(rate));
        }
}

TEST(Voice, RecordChangesWhileSoundingMatchTheLiteralTranscription)
{
    // The caches must follow a change of the record, the rate-dependent values included.
    const PadParams zap = drum::factoryPad(0, 4);
    // clang-format off
    const PadParams changes[] = {
        withField(zap, drum::PadParam::cutoff, 300.0f),  withField(zap, drum::PadParam::resonance, 0.9f),
        withField(zap, drum::PadParam::detune, -5.0f),   withField(zap, drum::PadParam::filterEnv, 0.0f),
        withField(zap, drum::PadParam::pitchEnv, 0.0f),  withField(zap, drum::PadParam::noiseType, 1.0f),
    };
    // clang-format on
    for (const PadParams& change : changes)
        expectIdentical(zap, 48000.0f, 1.0f, 1.0f, 20000, &change, 2000);
}

TEST(Voice, SweepShortcutAgreesWithTheLibraryForTinyExponents)
{
    // The voice skips exp2 for exponents below 2^-26 in magnitude, claiming the result is exactly 1.
    for (float x = 0x1p-60f; x < 0x1p-26f; x *= 1.0001f)
    {
        ASSERT_EQ(std::exp2(x), 1.0f) << x;
        ASSERT_EQ(std::exp2(-x), 1.0f) << -x;
    }
}

TEST(Voice, StartStoresTheStrikeAndReplacesSeedZero)
{
    drum::Voice voice;
    PadParams p;
    p.pitch = 321.0f;
    voice.start(7, p, 1.7f, 2.0f, 0u, 42u);
    EXPECT_TRUE(voice.active);
    EXPECT_FALSE(voice.choked);
    EXPECT_EQ(voice.pad, 7);
    EXPECT_EQ(voice.params.pitch, 321.0f);
    EXPECT_EQ(voice.velocity, 1.0f); // capped
    EXPECT_EQ(voice.pitchRatio, 2.0f);
    EXPECT_EQ(voice.order, 42u);
    EXPECT_EQ(voice.rngState, 19088743u);

    voice.start(0, p, 0.5f, 1.0f, 99u, 43u);
    EXPECT_EQ(voice.rngState, 99u);
    EXPECT_EQ(voice.velocity, 0.5f);
}

TEST(Voice, SquareGlitchAtTheFallingEdgeIsGone)
{
    // At this pitch and seed oscillator 1 lands one half-ulp below 0.5 at sample 478.
    PadParams p;
    p.wave1 = drum::Wave::square;
    p.pitch = 652.72f;
    p.filterType = static_cast<drum::FilterType>(3);
    const auto out = measure::renderVoice(p, 48000.0f, 600);
    ASSERT_GT(out.left.size(), 480u);
    const float neighbour = std::fabs(out.left[477]);
    EXPECT_NEAR(neighbour, 0.736f, 0.01f);
    EXPECT_LE(std::fabs(out.left[478]), neighbour) << "a full-scale one-sample click";
    float peak = 0.0f;
    for (float v : out.left)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
}

TEST(Voice, WithoutAttackTheFirstSampleIsAtFullLevelOneEnvelopeStepDown)
{
    drum::Voice voice;
    PadParams p;
    p.attack = 0.0005f;
    voice.start(0, p, 1.0f, 1.0f, 1u, 1u);
    float l, r, s;
    voice.nextSample(l, r, s);
    EXPECT_EQ(voice.attackLevel, 1.0f);
    EXPECT_EQ(voice.ampEnv, voice.ampCoef);
    EXPECT_EQ(voice.pitchEnv, voice.pitchCoef);
    EXPECT_NEAR(voice.ampCoef, std::exp(-9.2103405 / (0.3 * 48000.0)), 1e-7);
}

TEST(Voice, AttackRisesLinearlyAndHoldsTheDecayUntilItIsComplete)
{
    drum::Voice voice;
    PadParams p;
    p.attack = 0.1f; // 4800 samples at 48 kHz
    voice.start(0, p, 1.0f, 1.0f, 1u, 1u);
    float l, r, s;
    int samples = 0;
    while (voice.attackLevel < 1.0f)
    {
        voice.nextSample(l, r, s);
        ++samples;
        if (samples == 2400)
        {
            EXPECT_NEAR(voice.attackLevel, 0.5f, 1e-4f);
        }
        if (voice.attackLevel < 1.0f)
        {
            ASSERT_EQ(voice.ampEnv, 1.0f) << "the decay started during the fade-in";
        }
    }
    EXPECT_NEAR(samples, 4800, 1);
    EXPECT_EQ(voice.ampEnv, 1.0f);                       // the sample that completes the fade-in does not decay yet
    EXPECT_NEAR(voice.pitchEnv, std::exp(-2.0f), 1e-3f); // the sweep ran all along: 0.1 s at 0.05 s
    voice.nextSample(l, r, s);
    EXPECT_EQ(voice.ampEnv, voice.ampCoef);
}

TEST(Voice, VoiceWithEverySectionOffEndsAfterItsFirstSample)
{
    const auto out = measure::renderVoice(measure::silentRecord(), 48000.0f, 100);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.left.size(), 1u);
}

TEST(Voice, NoVoiceOutlivesTwelveSeconds)
{
    PadParams p;
    p.decay = 100.0f; // far outside the parameter range: only the time limit ends it
    const auto out = measure::renderVoice(p, 8000.0f, 200000);
    EXPECT_TRUE(out.ended);
    // Time is counted in float, so 12 s arrive a little late at low rates.
    EXPECT_NEAR(static_cast<double>(out.left.size()), 12.0 * 8000.0, 100.0);
}

TEST(Voice, GainFollowsLevelVelocitySensitivityAndConstantPowerPan)
{
    struct Case
    {
        float level, sensitivity, velocity, pan, gain, left, right;
    };
    const float r2 = std::sqrt(2.0f);
    // clang-format off
    const Case cases[] = {
        { 0.0f, 0.6f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f },
        { -6.0f, 0.0f, 0.1f, 0.0f, 0.501187f, 1.0f, 1.0f },          // sensitivity 0 ignores velocity
        { 0.0f, 1.0f, 0.5f, -1.0f, 0.25f, r2, 0.0f },                 // full sensitivity: squared velocity
        { 0.0f, 0.5f, 0.5f, 1.0f, 0.625f, 0.0f, r2 },
        { 20.0f, 0.0f, 1.0f, -3.0f, 10.0f, r2, 0.0f },                // pan beyond the edge holds the edge
        { 0.0f, 0.0f, 1.0f, 0.5f, 1.0f, r2 * std::cos(0.375f * float(M_PI)), r2 * std::sin(0.375f * float(M_PI)) },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        drum::Voice voice;
        PadParams p;
        p.level = c.level;
        p.velocity = c.sensitivity;
        p.pan = c.pan;
        voice.start(0, p, c.velocity, 1.0f, 1u, 1u);
        EXPECT_NEAR(voice.gain, c.gain, 1e-5f);
        EXPECT_NEAR(voice.panLeft, c.left, 1e-6f);
        EXPECT_NEAR(voice.panRight, c.right, 1e-6f);
    }
}

TEST(Voice, UnknownEnumerationsGiveSilenceOrPassThrough)
{
    PadParams p = measure::silentRecord();
    p.oscLevel = 1.0f;
    p.wave1 = p.wave2 = static_cast<drum::Wave>(5);
    p.noise = 1.0f;
    p.noiseType = static_cast<drum::NoiseType>(-2);
    const auto silent = measure::renderVoice(p, 48000.0f, 2000);
    for (float v : silent.left)
        ASSERT_EQ(v, 0.0f);

    // A filter mode outside the range passes the oscillator through untouched.
    p.wave1 = p.wave2 = drum::Wave::triangle;
    p.pitch = 480.0f; // 100 samples a cycle
    p.filterType = static_cast<drum::FilterType>(9);
    const auto raw = measure::renderVoice(p, 48000.0f, 200);
    // Sample 24 is the 25th step: phase 0.24 and the tone envelope 25 steps down.
    EXPECT_NEAR(raw.left[24], 0.96 * std::exp(-9.2103405 * 25.0 / (0.3 * 48000.0)), 1e-4);
}

TEST(Voice, RandomInRangeRecordsStayFiniteAtEveryRate)
{
    std::mt19937 rng(1234);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (float rate : { 8000.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        for (int n = 0; n < 60; ++n)
        {
            // Every field anywhere in its parameter's range; a choice field any of its codes.
            PadParams p;
            for (const drum::PadParamInfo& row : drum::kPadParamTable)
            {
                const int codes = drum::codeCount(row.param);
                drum::setFieldValue(p, row.param,
                                    codes > 0 ? static_cast<float>(pick(codes)) : uniform(row.start, row.end));
            }
            // The resonance and the level also at their very top, where the filter and the gain peak.
            if (n % 4 == 0)
                p.resonance = drum::padParamInfo(drum::PadParam::resonance).end;
            if (n % 5 == 0)
                p.level = drum::padParamInfo(drum::PadParam::level).end;
            const float velocity = uniform(0, 1);
            const float ratio = std::exp2(uniform(-1, 2)); // chromatic notes reach from C3 to C6
            const auto out = measure::renderVoice(p, rate, static_cast<long>(rate * 0.4f), velocity, ratio,
                                                  static_cast<std::uint32_t>(n + 1));
            for (std::size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]) && std::isfinite(out.room[i]))
                    << "sample " << i << " of record " << n << " at " << rate;
        }
    }
}
