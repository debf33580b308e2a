#include "dsp/RoomReverb.h"

#include "dsp/LaneMath.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace drum
{
namespace
{
// The combs' and all-passes' lengths at 44.1 kHz; the right side's are longer by the spread.
constexpr short kCombTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr short kAllPassTunings[] = { 556, 441, 341, 225 };
constexpr int kStereoSpread = 23;

bool isFrozen(float freezeMode) { return freezeMode >= 0.5f; }

using namespace lanemath;

// Four floats, for the baseline's registers: rows[m][l] becomes rows[l][m].
LANES_INLINE void transpose(F4 (&rows)[4])
{
    const F4 lo01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
    const F4 lo23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
    const F4 hi01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
    const F4 hi23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
    rows[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
    rows[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
    rows[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    rows[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
}
using lanemath::transpose; // and eight of eight

// The eight combs of one side or of both (kSides), in groups of as many as a vector G holds (four
// or eight): comb c is lane c % width of group c / width, the left side's first. Each operation is
// the scalar one per lane, so a lane computes exactly what the framework's comb computes (no
// contraction, no reordering), and the groups' recursions along time run side by side: as many as
// the processor has registers for.
template <typename G, int kSides>
struct CombBank
{
    static constexpr int kWidth = sizeof(G) / sizeof(float);
    static constexpr int kPerSide = 8, kCombs = kSides * kPerSide, kGroups = kCombs / kWidth;

    // One run of every comb that reaches no comb's wrap. `at` points at each comb's current sample,
    // `last` holds their damping filters' memories; out[side] receives the sum of that side's eight
    // outputs, added in the combs' order from 0. With kGliding false the damping and feedback stand
    // at damp[0] and feedbackLevel[0].
    template <bool kGliding>
    LANES_INLINE static void run(float* const (&at)[kCombs], G (&last)[kGroups], const float* x, const float* damp,
                                 const float* feedbackLevel, float* const (&out)[kSides], int length)
    {
        const G steadyKeep = damp[0] - G {}, steadyPass = (1.0f - damp[0]) - G {};
        const G steadyFeedback = feedbackLevel[0] - G {};
        // One sample of every group: rows[q][k] is what group q gives out, and becomes what it takes in.
        const auto step = [&](auto& rows, int k, int i) __attribute__((always_inline))
        {
            const G keep = kGliding ? damp[i] - G {} : steadyKeep;
            const G pass = kGliding ? (1.0f - damp[i]) - G {} : steadyPass;
            const G f = kGliding ? feedbackLevel[i] - G {} : steadyFeedback;
            const G in = x[i] - G {};
            for (int q = 0; q < kGroups; ++q)
            {
                last[q] = (rows[q][k] * pass) + (last[q] * keep);
                rows[q][k] = in + (last[q] * f);
            }
        };
        int i = 0;
        for (; i + kWidth <= length; i += kWidth)
        {
            // kWidth samples of each comb: the outputs are what the combs held, kWidth sums at
            // once; transposed, kWidth samples of each group.
            G rows[kGroups][kWidth];
            for (int c = 0; c < kCombs; ++c)
                rows[c / kWidth][c % kWidth] = load<G>(at[c] + i);
            for (int side = 0; side < kSides; ++side)
            {
                G sum = 0.0f - G {};
                for (int c = side * kPerSide; c < (side + 1) * kPerSide; ++c)
                    sum += rows[c / kWidth][c % kWidth];
                store(out[side] + i, sum);
            }
            for (auto& group : rows)
                transpose(group);
            for (int k = 0; k < kWidth; ++k)
                step(rows, k, i + k);
            for (auto& group : rows)
                transpose(group);
            for (int c = 0; c < kCombs; ++c)
                store(at[c] + i, rows[c / kWidth][c % kWidth]);
        }
        for (; i < length; ++i)
        {
            float held[kCombs];
            for (int c = 0; c < kCombs; ++c)
                held[c] = at[c][i];
            G rows[kGroups][1];
            for (int q = 0; q < kGroups; ++q)
                rows[q][0] = load<G>(held + q * kWidth);
            for (int side = 0; side < kSides; ++side)
            {
                float sum = 0.0f;
                for (int c = side * kPerSide; c < (side + 1) * kPerSide; ++c)
                    sum += held[c];
                out[side][i] = sum;
            }
            step(rows, 0, i);
            for (int q = 0; q < kGroups; ++q)
                store(held + q * kWidth, rows[q][0]);
            for (int c = 0; c < kCombs; ++c)
                at[c][i] = held[c];
        }
    }
};

// The four all-passes in series at samples i onwards, as many as V holds.
template <typename V>
LANES_INLINE void allPassesAt(float* const (&at)[4], float* io, int i)
{
    V v = load<V>(io + i);
    for (int k = 0; k < 4; ++k)
    {
        const V held = load<V>(at[k] + i);
        store(at[k] + i, v + (held * 0.5f));
        v = held - v;
    }
    store(io + i, v);
}

// One side's all-passes over a run that reaches no all-pass's wrap. Each reads what it took in a
// full length before, so within the run no sample waits on another: V's lanes take consecutive
// samples.
template <typename V>
LANES_INLINE void runAllPassLanes(float* const (&at)[4], float* io, int length)
{
    constexpr int kWidth = sizeof(V) / sizeof(float);
    int i = 0;
    for (; i + kWidth <= length; i += kWidth)
        allPassesAt<V>(at, io, i);
    for (; i < length; ++i)
        allPassesAt<float>(at, io, i);
}
} // namespace

// Sample by sample this is the framework's loop: the same operations on the same values in the
// same order, only gathered into runs so that each delay line is read and written in one sweep.
// Built once for each vector path, whose instructions differ and whose results do not: G is the
// combs' group, kTogether how many sides' combs recurse side by side, V the all-passes' vector.
struct RoomReverb::Runs
{
    template <typename G, int kTogether, typename V>
    LANES_INLINE static void body(RoomReverb& room, float* left, float* right, int n) noexcept
    {
        float input[kRun];
        for (int i = 0; i < n; ++i)
            input[i] = (left[i] + right[i]) * room.gain;

        RunSettings settings;
        const bool gliding = room.glide(settings, n);

        float out[kSides][kRun];
        combs<G, kTogether>(room.comb, input, settings, gliding, out, n);
        for (int side = 0; side < kSides; ++side)
            allPasses<V>(room.allPass[side], out[side], n);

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

    // The sides' combs, kTogether sides at a time.
    template <typename G, int kTogether>
    LANES_INLINE static void combs(Comb (&combs)[kSides][kCombs], const float* input, const RunSettings& settings,
                                   bool gliding, float (&out)[kSides][kRun], int n) noexcept
    {
        for (int first = 0; first < kSides; first += kTogether)
            combsOf<G, kTogether>(combs + first, input, settings, gliding, out + first, n);
    }

    template <typename G, int kTogether>
    LANES_INLINE static void combsOf(Comb (*combs)[kCombs], const float* input, const RunSettings& settings,
                                     bool gliding, float (*out)[kRun], int n) noexcept
    {
        using Bank = CombBank<G, kTogether>;
        Comb* bank[Bank::kCombs];
        for (int side = 0; side < kTogether; ++side)
            for (int j = 0; j < kCombs; ++j)
                bank[side * kCombs + j] = &combs[side][j];
        float lasts[Bank::kCombs];
        for (int c = 0; c < Bank::kCombs; ++c)
            lasts[c] = bank[c]->last;
        G last[Bank::kGroups];
        for (int q = 0; q < Bank::kGroups; ++q)
            last[q] = load<G>(lasts + q * Bank::kWidth);
        for (int done = 0; done < n;)
        {
            // Up to the first comb whose index wraps, so that every comb's run is one piece.
            int length = n - done;
            for (const Comb* c : bank)
                length = std::min(length, c->delay.untilWrap());

            float* at[Bank::kCombs];
            for (int c = 0; c < Bank::kCombs; ++c)
                at[c] = bank[c]->delay.buffer.data() + bank[c]->delay.index;
            float* to[kTogether];
            for (int side = 0; side < kTogether; ++side)
                to[side] = out[side] + done;
            if (gliding)
                Bank::template run<true>(at, last, input + done, settings.damp + done, settings.feedback + done, to,
                                         length);
            else
                Bank::template run<false>(at, last, input + done, settings.damp, settings.feedback, to, length);

            for (Comb* c : bank)
                c->delay.advance(length);
            done += length;
        }
        for (int q = 0; q < Bank::kGroups; ++q)
            store(lasts + q * Bank::kWidth, last[q]);
        for (int c = 0; c < Bank::kCombs; ++c)
            bank[c]->last = lasts[c];
    }

    template <typename V>
    LANES_INLINE static void allPasses(Delay (&allPasses)[kAllPasses], float* signal, int n) noexcept
    {
        static_assert(kAllPasses == 4, "four all-passes in series");
        for (int done = 0; done < n;)
        {
            int length = n - done;
            for (const Delay& a : allPasses)
                length = std::min(length, a.untilWrap());
            float* at[kAllPasses];
            for (int k = 0; k < kAllPasses; ++k)
                at[k] = allPasses[k].buffer.data() + allPasses[k].index;
            runAllPassLanes<V>(at, signal + done, length);
            for (Delay& a : allPasses)
                a.advance(length);
            done += length;
        }
    }

    static void baseline(RoomReverb& room, float* left, float* right, int n) noexcept
    {
        body<F4, 1, F4>(room, left, right, n);
    }
#if TUMBALO_AVX2_PATH
    __attribute__((target("avx2"))) static void avx2(RoomReverb& room, float* left, float* right, int n) noexcept
    {
        body<F8, 2, F8>(room, left, right, n);
    }
    __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq"))) static void avx512(RoomReverb& room, float* left,
                                                                                          float* right, int n) noexcept
    {
        body<F8, 2, F16>(room, left, right, n);
    }
#endif

    static Run onPath(vecmath::Path path) noexcept
    {
#if TUMBALO_AVX2_PATH
        if (path == vecmath::Path::avx512)
            return avx512;
        if (path == vecmath::Path::avx2)
            return avx2;
#endif
        (void) path;
        return baseline;
    }
};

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
    run = Runs::onPath(vecmath::activePath());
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
        run(*this, left + done, right + done, std::min(kRun, numSamples - done));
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
