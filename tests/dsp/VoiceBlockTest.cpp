// The block render (Voice::render, which the engine uses) against the per-sample step
// (Voice::nextSample), bit for bit: every factory pad and a table of edge records, at rates from
// 8 kHz to 1.2 MHz, in blocks of several sizes, on the scalar path and on the vector path, in the
// floating-point mode the plug-in renders in.
#include "FloatBits.h"
#include "OnEachPath.h"
#include "WithField.h"
#include "dsp/Engine.h"
#include "dsp/VectorMath.h"
#include "dsp/Voice.h"
#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using drum::PadParam;
using drum::PadParams;

using floatbits::bitsOf;

namespace
{
// One voice to render both ways. The defaulted members come last, so the short initialisers in the
// tests leave out the change and the choke. These are positional aggregates: moving a member
// changes what those lists mean.
struct Strike
{
    PadParams params;
    float rate;
    int block;
    // Tested only between blocks, so a voice still sounding runs to the end of the block that
    // crosses it: 30000 in blocks of 64 stops after 469 blocks, at 30016.
    long maxSamples;
    float velocity = 1.0f;
    // Not owned: the record must outlive the call.
    float pitchRatio = 1.0f;
    // Applied to both voices at sample `at` (a block edge), as the engine's refresh does.
    const PadParams* change = nullptr;
    bool choke = false;
    // Compared for equality with the running sample count, so it must be a multiple of `block`;
    // otherwise the event is silently skipped. It is also skipped if the voice ends sooner.
    long at = 0;
};

// Starts two voices alike, then for each block renders one whole and steps the other over the same
// samples. A failed ASSERT returns from this function only, so the caller goes on to its next
// case.
void expectBlocksMatchSteps(const Strike& s)
{
    drum::Voice stepped, blocked;
    stepped.sampleRate = blocked.sampleRate = s.rate;
    stepped.start(0, s.params, s.velocity, s.pitchRatio, drum::kFirstSeed, 1);
    // Same seed and arguments as the stepped voice, so a difference can only come from how the
    // samples are computed.
    blocked.start(0, s.params, s.velocity, s.pitchRatio, drum::kFirstSeed, 1);

    // The render adds into the buffers: they start at a value of their own.
    std::vector<float> left(static_cast<std::size_t>(s.block)), right(left.size()), room(left.size());
    // There is no step expression, as `done` grows by what was rendered. A render that returns 0
    // cannot loop forever: the stepped voice, still active, yields at least one sample and an
    // assertion fails.
    for (long done = 0; done < s.maxSamples && stepped.active;)
    {
        if (done == s.at && (s.change != nullptr || s.choke))
            for (drum::Voice* voice : { &stepped, &blocked })
            {
                if (s.change != nullptr)
                {
                    // The record goes in first, since the coefficients are recomputed for the
                    // voice as it stands. The voice is not restarted, so it carries on mid-sound.
                    voice->params = *s.change;
                    voice->updateCoefficients();
                }
                voice->choked = voice->choked || s.choke;
            }
        // Refilled for every block, with a different value per buffer, so overwriting instead of
        // adding, or swapping two outputs, shows up.
        std::fill(left.begin(), left.end(), 0.25f);
        std::fill(right.begin(), right.end(), -0.5f);
        std::fill(room.begin(), room.end(), 0.125f);
        const int rendered = blocked.render(left.data(), right.data(), room.data(), s.block);
        int expected = 0;
        // The sample on which the voice goes inactive is still compared and counted, because the
        // increment follows the step.
        for (; expected < s.block && stepped.active; ++expected)
        {
            float l, r, m;
            stepped.nextSample(l, r, m);
            const auto j = static_cast<std::size_t>(expected);
            // The expected value repeats the float addition into the buffer. Subtracting 0.25 from
            // the output instead would round differently and spoil a bitwise comparison.
            ASSERT_EQ(bitsOf(left[j]), bitsOf(0.25f + l)) << "left at sample " << done + expected;
            ASSERT_EQ(bitsOf(right[j]), bitsOf(-0.5f + r)) << "right at sample " << done + expected;
            ASSERT_EQ(bitsOf(room[j]), bitsOf(0.125f + m)) << "room at sample " << done + expected;
        }
        ASSERT_EQ(rendered, expected) << "the voice ended on another sample, block from " << done;
        // If a voice ends after 10 samples of a 64-sample block, elements 10 to 63 must still hold
        // the fill value.
        for (int j = rendered; j < s.block; ++j)
            ASSERT_EQ(left[static_cast<std::size_t>(j)], 0.25f) << "added after its end";
        ASSERT_EQ(blocked.active, stepped.active);
        done += rendered;
        if (stepped.active)
        {
            // Catches drift in the state carried into the next block, even where the output does
            // not show it yet.
            ASSERT_EQ(bitsOf(blocked.frequency1), bitsOf(stepped.frequency1)) << "after sample " << done;
        }
    }
}

} // namespace

// Its own suite name ties the instantiation below to these tests alone, not to others built on
// OnEachPath.
class VoiceBlock : public OnEachPath
{
};

// A single voice runs the same code on both vector paths.
INSTANTIATE_TEST_SUITE_P(Paths, VoiceBlock, testing::Values(drum::vecmath::Path::scalar, drum::vecmath::Path::avx2),
                         pathName);

TEST_P(VoiceBlock, EveryFactoryPadRendersAsItsSteps)
{
    const float rates[] = { 8000.0f, 44100.0f, 48000.0f, 96000.0f };
    const int blocks[] = { 512, 64, 1, 100 };
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            for (int r = 0; r < 2; ++r)
            {
                // Picks two of the four rate and block pairs, two apart: kit 0 pad 1 gets 44100 in
                // blocks of 64, then 96000 in blocks of 100.
                const int k = (kit + pad + 2 * r) % 4;
                SCOPED_TRACE(testing::Message()
                             << "kit " << kit << " pad " << pad << " at " << rates[k] << " in blocks of " << blocks[k]);
                // The cap is 13 seconds at 96 kHz and longer at the lower rates; a voice that ends
                // sooner stops the loop itself.
                expectBlocksMatchSteps({ drum::factoryPad(kit, pad), rates[k], blocks[k], 13L * 96000 });
            }
}

TEST_P(VoiceBlock, EdgeRecordsRenderAsTheirSteps)
{
    const PadParams snare = drum::factoryPad(0, 2); // tone, noise, click and drive all on
    const PadParams zap = drum::factoryPad(0, 4);   // both sweeps
    // clang-format off
    const struct
    {
        // A reference to one of the two local records above, which outlive the table.
        const PadParams& base;
        PadParam field;
        float value;
    } cases[] = {
        { snare, PadParam::wave1, 0 },       { snare, PadParam::wave1, 1 },     { snare, PadParam::wave1, 2 },
        { snare, PadParam::wave1, 3 },       { snare, PadParam::wave2, 0 },     { snare, PadParam::wave2, 3 },
        { snare, PadParam::wave1, 9 },       { snare, PadParam::fm, 1 },        { snare, PadParam::ring, 1 },
        { snare, PadParam::noiseType, 0 },   { snare, PadParam::noiseType, 1 }, { snare, PadParam::noiseType, 2 },
        { snare, PadParam::noiseType, 3 },   { snare, PadParam::noiseType, 7 }, { snare, PadParam::noiseColour, 1 },
        { snare, PadParam::filterType, 0 },  { snare, PadParam::filterType, 1 }, { snare, PadParam::filterType, 2 },
        { snare, PadParam::filterType, 3 },  { snare, PadParam::attack, 0.1f }, { snare, PadParam::drive, 1 },
        { snare, PadParam::drive, 0 },       { snare, PadParam::oscLevel, 0 },  { snare, PadParam::noise, 0 },
        { snare, PadParam::click, 0 },       { zap, PadParam::filterEnv, -1 },  { zap, PadParam::filterEnv, 1 },
        { zap, PadParam::pitchEnv, 48 },     { zap, PadParam::pitchDecay, 0.002f }, { zap, PadParam::resonance, 1 },
        { zap, PadParam::cutoff, 20000 },    { zap, PadParam::cutoff, 20 },     { zap, PadParam::pitch, 5000 },
        { zap, PadParam::detune, 24 },       { zap, PadParam::decay, 5 },       { zap, PadParam::drive, 1 },
    };
    // clang-format on
    const float rates[] = { 8000.0f, 48000.0f, 192000.0f, 1200000.0f };
    // 7 and 33 are not multiples of eight, the number of floats in an AVX2 vector, so these blocks
    // leave a remainder.
    const int blocks[] = { 64, 7, 512, 33 };
    // Runs on across cases, so even-numbered cases (from 0) get the first two pairs and odd ones
    // the last two. Inserting a single record swaps the pairs of those after it.
    int k = 0;
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round, ++k)
        {
            const float rate = rates[k % 4];
            SCOPED_TRACE(testing::Message() << drum::kPadParamTable[drum::indexOf(c.field)].id << " = " << c.value
                                            << " at " << rate << " in blocks of " << blocks[k % 4]);
            // Half a second of sound, capped: 4000 samples at 8 kHz, but 200000 rather than 600000
            // at 1.2 MHz. Velocity and pitch ratio differ from 1 so that their scaling takes part.
            expectBlocksMatchSteps({ withField(c.base, c.field, c.value), rate, blocks[k % 4],
                                     std::min(static_cast<long>(rate / 2), 200000L), 0.7f, 1.5f });
        }
}

// The changes land at sample 1984, the edge after 31 blocks of 64, so state built up under the old
// record meets the new one.
TEST_P(VoiceBlock, ChangesAndChokesWhileSoundingRenderAsTheirSteps)
{
    const PadParams zap = drum::factoryPad(0, 4);
    // clang-format off
    const PadParams changes[] = {
        withField(zap, PadParam::cutoff, 300.0f),  withField(zap, PadParam::resonance, 0.9f),
        withField(zap, PadParam::detune, -5.0f),   withField(zap, PadParam::filterEnv, 0.0f),
        withField(zap, PadParam::pitchEnv, 0.0f),  withField(zap, PadParam::noiseType, 1.0f),
        withField(zap, PadParam::drive, 0.8f),     withField(zap, PadParam::wave1, 3.0f),
    };
    // clang-format on
    for (const PadParams& change : changes)
        expectBlocksMatchSteps({ zap, 48000.0f, 64, 30000, 1.0f, 1.0f, &change, false, 1984 });
    // The choke falls after 20 blocks of 50, with the record left unchanged.
    expectBlocksMatchSteps({ zap, 48000.0f, 50, 30000, 1.0f, 1.0f, nullptr, true, 1000 });
}
