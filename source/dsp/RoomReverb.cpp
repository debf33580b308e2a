#include "dsp/RoomReverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace drum
{
namespace
{
// The combs' and all-passes' lengths at 44.1 kHz; the right side's are longer by the spread.
constexpr short kCombTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr short kAllPassTunings[] = { 556, 441, 341, 225 };
constexpr int kStereoSpread = 23;

bool isFrozen(float freezeMode) { return freezeMode >= 0.5f; }

// Four floats with GCC's vector extensions: each operation is the scalar one per lane, so a lane
// computes exactly what the scalar code would (no contraction, no reordering).
using Lanes = float __attribute__((vector_size(16)));

Lanes load(const float* p) noexcept
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, Lanes v) noexcept { std::memcpy(p, &v, sizeof v); }

Lanes splat(float v) noexcept { return Lanes { v, v, v, v }; }

// Four lines over four samples become the four samples of the four lines, and back again.
void transpose(Lanes (&rows)[4]) noexcept
{
    const Lanes lo01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
    const Lanes lo23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
    const Lanes hi01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
    const Lanes hi23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
    rows[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
    rows[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
    rows[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    rows[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
}

// One side's eight combs over a run that reaches no comb's wrap. `at` points at each comb's
// current sample, `last` holds their damping filters' memories; `out` receives the sum of their
// outputs, added in the combs' order from 0. Combs 0 to 3 run in the lanes of one vector, 4 to 7
// in another, each lane recursing along time as the framework's comb does. With kGliding false the
// damping and feedback stand at damp[0] and feedbackLevel[0].
template <bool kGliding>
void runCombLanes(float* const (&at)[8], float (&last)[8], const float* x, const float* damp,
                  const float* feedbackLevel, float* out, int length) noexcept
{
    Lanes lastLo = { last[0], last[1], last[2], last[3] };
    Lanes lastHi = { last[4], last[5], last[6], last[7] };
    const Lanes steadyKeep = splat(damp[0]), steadyPass = splat(1.0f - damp[0]);
    const Lanes steadyFeedback = splat(feedbackLevel[0]);
    const auto step = [&](int i, Lanes& lo, Lanes& hi) {
        const Lanes keep = kGliding ? splat(damp[i]) : steadyKeep;
        const Lanes pass = kGliding ? splat(1.0f - damp[i]) : steadyPass;
        const Lanes f = kGliding ? splat(feedbackLevel[i]) : steadyFeedback;
        const Lanes in = splat(x[i]);
        lastLo = (lo * pass) + (lastLo * keep);
        lastHi = (hi * pass) + (lastHi * keep);
        lo = in + (lastLo * f);
        hi = in + (lastHi * f);
    };

    int i = 0;
    for (; i + 4 <= length; i += 4)
    {
        Lanes lo[4], hi[4];
        for (int j = 0; j < 4; ++j)
        {
            lo[j] = load(at[j] + i);
            hi[j] = load(at[j + 4] + i);
        }
        // The outputs are what the combs held: four samples' sums at once, comb by comb.
        Lanes sum = splat(0.0f);
        for (int j = 0; j < 4; ++j)
            sum += lo[j];
        for (int j = 0; j < 4; ++j)
            sum += hi[j];
        store(out + i, sum);

        transpose(lo);
        transpose(hi);
        for (int k = 0; k < 4; ++k)
            step(i + k, lo[k], hi[k]);
        transpose(lo);
        transpose(hi);
        for (int j = 0; j < 4; ++j)
        {
            store(at[j] + i, lo[j]);
            store(at[j + 4] + i, hi[j]);
        }
    }
    for (; i < length; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < 8; ++j)
            sum += at[j][i];
        out[i] = sum;
        Lanes lo = { at[0][i], at[1][i], at[2][i], at[3][i] };
        Lanes hi = { at[4][i], at[5][i], at[6][i], at[7][i] };
        step(i, lo, hi);
        for (int j = 0; j < 4; ++j)
        {
            at[j][i] = lo[j];
            at[j + 4][i] = hi[j];
        }
    }
    for (int j = 0; j < 4; ++j)
    {
        last[j] = lastLo[j];
        last[j + 4] = lastHi[j];
    }
}
} // namespace

RoomReverb::RoomReverb()
{
    setParameters(RoomSettings());
    setSampleRate(44100.0);
}

void RoomReverb::setParameters(const RoomSettings& newParameters)
{
    const float wet = newParameters.wetLevel * 3.0f;
    dryGain.glideTo(newParameters.dryLevel * 2.0f);
    wetGain1.glideTo(0.5f * wet * (1.0f + newParameters.width));
    wetGain2.glideTo(0.5f * wet * (1.0f - newParameters.width));
    gain = isFrozen(newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void RoomReverb::updateDamping() noexcept
{
    if (isFrozen(parameters.freezeMode))
    {
        damping.glideTo(0.0f);
        feedback.glideTo(1.0f);
        return;
    }
    damping.glideTo(parameters.damping * 0.4f);
    feedback.glideTo(parameters.roomSize * 0.28f + 0.7f);
}

void RoomReverb::setSampleRate(double sampleRate)
{
    // At least one sample each, so that absurdly low rates still give working delay lines.
    const int rate = static_cast<int>(sampleRate);
    const auto length = [rate](int tuning) { return std::max(1, (rate * tuning) / 44100); };
    for (int i = 0; i < kCombs; ++i)
    {
        comb[0][i].delay.setSize(length(kCombTunings[i]));
        comb[1][i].delay.setSize(length(kCombTunings[i] + kStereoSpread));
        comb[0][i].last = comb[1][i].last = 0.0f;
    }
    for (int i = 0; i < kAllPasses; ++i)
    {
        allPass[0][i].setSize(length(kAllPassTunings[i]));
        allPass[1][i].setSize(length(kAllPassTunings[i] + kStereoSpread));
    }
    constexpr double kGlideSeconds = 0.01;
    for (auto* setting : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        setting->reset(sampleRate, kGlideSeconds);
}

void RoomReverb::reset() noexcept
{
    for (int side = 0; side < kSides; ++side)
    {
        for (auto& c : comb[side])
        {
            c.delay.clear();
            c.last = 0.0f;
        }
        for (auto& a : allPass[side])
            a.clear();
    }
}

void RoomReverb::processStereo(float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples; done += kRun)
        processRun(left + done, right + done, std::min(kRun, numSamples - done));
}

// Sample by sample this is the framework's loop: the same operations on the same values in the
// same order, only gathered into runs so that each delay line is read and written in one sweep.
void RoomReverb::processRun(float* left, float* right, int n) noexcept
{
    float input[kRun];
    for (int i = 0; i < n; ++i)
        input[i] = (left[i] + right[i]) * gain;

    RunSettings settings;
    const bool gliding = glide(settings, n);

    float out[kSides][kRun];
    for (int side = 0; side < kSides; ++side)
    {
        runCombs(comb[side], input, settings, gliding, out[side], n);
        runAllPasses(allPass[side], out[side], n);
    }

    const float* outL = out[0];
    const float* outR = out[1];
    if (gliding)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = outL[i] * settings.wet1[i] + outR[i] * settings.wet2[i] + left[i] * settings.dry[i];
            right[i] = outR[i] * settings.wet1[i] + outL[i] * settings.wet2[i] + right[i] * settings.dry[i];
        }
        return;
    }
    const float wet1 = settings.wet1[0], wet2 = settings.wet2[0], dry = settings.dry[0];
    for (int i = 0; i < n; ++i)
    {
        left[i] = outL[i] * wet1 + outR[i] * wet2 + left[i] * dry;
        right[i] = outR[i] * wet1 + outL[i] * wet2 + right[i] * dry;
    }
}

bool RoomReverb::glide(RunSettings& settings, int n) noexcept
{
    if (!isGliding()) // every next() would return the target: only the first is filled in
    {
        settings.damp[0] = damping.getTarget();
        settings.feedback[0] = feedback.getTarget();
        settings.dry[0] = dryGain.getTarget();
        settings.wet1[0] = wetGain1.getTarget();
        settings.wet2[0] = wetGain2.getTarget();
        return false;
    }
    for (int i = 0; i < n; ++i)
    {
        settings.damp[i] = damping.next();
        settings.feedback[i] = feedback.next();
        settings.dry[i] = dryGain.next();
        settings.wet1[i] = wetGain1.next();
        settings.wet2[i] = wetGain2.next();
    }
    return true;
}

void RoomReverb::runCombs(Comb* combs, const float* input, const RunSettings& settings, bool gliding, float* out,
                          int n) noexcept
{
    static_assert(kCombs == 8, "two vectors of four combs");
    float last[kCombs];
    for (int j = 0; j < kCombs; ++j)
        last[j] = combs[j].last;
    for (int done = 0; done < n;)
    {
        // Up to the first comb whose index wraps, so that every comb's run is one piece.
        int length = n - done;
        for (int j = 0; j < kCombs; ++j)
            length = std::min(length, combs[j].delay.untilWrap());

        float* at[kCombs];
        for (int j = 0; j < kCombs; ++j)
            at[j] = combs[j].delay.buffer.data() + combs[j].delay.index;
        if (gliding)
            runCombLanes<true>(at, last, input + done, settings.damp + done, settings.feedback + done, out + done,
                               length);
        else
            runCombLanes<false>(at, last, input + done, settings.damp, settings.feedback, out + done, length);

        for (int j = 0; j < kCombs; ++j)
            combs[j].delay.advance(length);
        done += length;
    }
    for (int j = 0; j < kCombs; ++j)
        combs[j].last = last[j];
}

void RoomReverb::runAllPasses(Delay* allPasses, float* signal, int n) noexcept
{
    static_assert(kAllPasses == 4, "four all-passes in series");
    for (int done = 0; done < n;)
    {
        int length = n - done;
        for (int k = 0; k < kAllPasses; ++k)
            length = std::min(length, allPasses[k].untilWrap());
        float* __restrict a = allPasses[0].buffer.data() + allPasses[0].index;
        float* __restrict b = allPasses[1].buffer.data() + allPasses[1].index;
        float* __restrict c = allPasses[2].buffer.data() + allPasses[2].index;
        float* __restrict d = allPasses[3].buffer.data() + allPasses[3].index;
        float* __restrict io = signal + done;
        for (int i = 0; i < length; ++i)
        {
            float v = io[i];
            float held = a[i];
            a[i] = v + (held * 0.5f);
            v = held - v;
            held = b[i];
            b[i] = v + (held * 0.5f);
            v = held - v;
            held = c[i];
            c[i] = v + (held * 0.5f);
            v = held - v;
            held = d[i];
            d[i] = v + (held * 0.5f);
            io[i] = held - v;
        }
        for (int k = 0; k < kAllPasses; ++k)
            allPasses[k].advance(length);
        done += length;
    }
}

float RoomReverb::largestHeld() const noexcept
{
    float largest = 0.0f;
    for (int side = 0; side < kSides; ++side)
    {
        for (const auto& c : comb[side])
            largest = std::max(largest, std::max(std::fabs(c.last), c.delay.largestHeld()));
        for (const auto& a : allPass[side])
            largest = std::max(largest, a.largestHeld());
    }
    return largest;
}

bool RoomReverb::isGliding() const noexcept
{
    return damping.isGliding() || feedback.isGliding() || dryGain.isGliding() || wetGain1.isGliding()
        || wetGain2.isGliding();
}

// Empties the line; its index stays where it was unless the length changes.
void RoomReverb::Delay::setSize(int length)
{
    if (length != size())
    {
        index = 0;
        buffer.assign(static_cast<std::size_t>(length), 0.0f);
    }
    clear();
}

void RoomReverb::Delay::clear() noexcept { std::fill(buffer.begin(), buffer.end(), 0.0f); }

float RoomReverb::Delay::largestHeld() const noexcept
{
    float largest = 0.0f;
    for (const float v : buffer)
        largest = std::max(largest, std::fabs(v));
    return largest;
}
} // namespace drum
