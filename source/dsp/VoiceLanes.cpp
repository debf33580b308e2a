// Voices side by side in the lanes of a vector. Each step is the voice's block render (VoiceBlock.cpp)
// written for eight or sixteen voices at once: the same operations in the same order per lane, with masks in
// place of the per-voice branches (a lane whose section is off takes the value the branch would
// give). The library functions run through drum::vecmath over the lanes of a chunk that need them.
#include "dsp/VoiceLanes.h"

#include "dsp/LaneMath.h"
#include "dsp/Oscillator.h"
#include "dsp/VectorMath.h"
#include "dsp/VoiceRules.h"
#include "dsp/VoiceStages.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace drum
{
namespace
{
using namespace voicerules;
using namespace lanemath;

static_assert(VoiceLanes::kChunk <= 64, "the squares note their samples near an edge in 64 bits");
} // namespace

// The voice's values that a group's lanes hold as they are, each a field of the same name in the
// voice and in its lane; gathering and writing back are made from these lists.
// clang-format off
#define TUMBALO_LANES_FIXED_VALUES(X)                                                              \
    X(attackStep) X(ampCoef) X(noiseCoef) X(pitchCoef) X(filterCoef) X(clickCoef) X(chokeCoef)    \
    X(invSampleRate) X(sampleRate) X(nyquistLimit) X(detuneRatio) X(colourCoef) X(crackleChance)  \
    X(metalHighpassCoef) X(damping) X(bandGain) X(driveGain) X(driveNorm) X(gain)
// clang-format on

// Every value a lane needs: the voice's running state and its fixed values, as vectors of W lanes.
template <int W>
struct LaneState : VoiceState<W>
{
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    using U = typename Lanes<W>::U;
#define TUMBALO_LANES_FIELD(name) F name;
    TUMBALO_LANES_FIXED_VALUES(TUMBALO_LANES_FIELD)
    F metalIncrements[6];
    // Values of the pad's record, as the render uses them.
    F pitch, pitchDepth, cutoffDepth, cutoff, oscLevel, mix, ring, fmDepth, noise, click;
    I used, choked, toneOn, secondHeard, noiseOn, clickOn, fmOn, driveOn, colourLow, whiteOrClap, clap, crackle, metal;
    I wave1, wave2, filterType;
#undef TUMBALO_LANES_FIELD

    // What a render gives beside the running state.
    F frequency1;
    I length; // samples up to and including the one each voice ends on (n where it goes on)
    I ended;
};

namespace
{
// The body of a group's render for vectors of W lanes.
template <int W>
struct Body
{
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    using U = typename Lanes<W>::U;
    using State = LaneState<W>;

    // The chunk's arrays, each one value per sample and lane.
    struct Arrays
    {
        F *attack, *amp, *noiseLevel, *click, *choke, *times, *pitchExponent, *pitchFactor, *cutoffExponent,
            *cutoffFactor, *noise, *clickDraw, *dt1, *dt2, *phase1At, *phase2At, *o1, *o2, *wave, *x, *a1, *a2, *a3,
            *band, *packedIn, *packedDt, *packedOut;
    };

    static float* flat(F* lanes) { return reinterpret_cast<float*>(lanes); }

    // The lanes in `which`, one after another, from lane-interleaved `from` into `to`; returns the
    // number of values packed. The library functions work value by value, so they give each lane the
    // same results packed as interleaved, and only the lanes that need one pay for it.
    // Where each lane in `which` begins when n values of each are packed; returns their number.
    LANES_INLINE static int packedStarts(I which, int n, int (&start)[W])
    {
        int k = 0;
        for (int l = 0; l < W; ++l)
        {
            start[l] = k;
            k += which[l] != 0 ? n : 0;
        }
        return k;
    }

    LANES_INLINE static int pack(I which, const F* from, F* to, int n)
    {
        float* packed = flat(to);
        int start[W];
        const int k = packedStarts(which, n, start);
        // Eight samples of eight lanes at a time, transposed in registers, so that each lane's are
        // consecutive.
        int j = 0;
        for (; j + kLanes <= n; j += kLanes)
            for (int h = 0; h < W / kLanes; ++h)
            {
                F8 rows[kLanes];
                for (int m = 0; m < kLanes; ++m)
                    rows[m] = half(from[j + m], h);
                transpose(rows);
                for (int l = 0; l < kLanes; ++l)
                    if (which[h * kLanes + l] != 0)
                        store(packed + start[h * kLanes + l] + j, rows[l]);
            }
        for (; j < n; ++j)
            for (int l = 0; l < W; ++l)
                if (which[l] != 0)
                    packed[start[l] + j] = from[j][l];
        return k;
    }

    LANES_INLINE static void unpack(I which, const F* from, F* to, int n)
    {
        const float* packed = reinterpret_cast<const float*>(from);
        int start[W];
        packedStarts(which, n, start);
        int j = 0;
        for (; j + kLanes <= n; j += kLanes)
        {
            F8 rows[W / kLanes][kLanes];
            for (int h = 0; h < W / kLanes; ++h)
            {
                for (int l = 0; l < kLanes; ++l)
                    rows[h][l] = which[h * kLanes + l] != 0 ? load(packed + start[h * kLanes + l] + j) : splat(0.0f);
                transpose(rows[h]);
            }
            for (int m = 0; m < kLanes; ++m)
            {
                F8 halves[W / kLanes];
                for (int h = 0; h < W / kLanes; ++h)
                    halves[h] = rows[h][m];
                to[j + m] = pick(which, joined<F>(halves), to[j + m]);
            }
        }
        for (; j < n; ++j)
            for (int l = 0; l < W; ++l)
                if (which[l] != 0)
                    to[j][l] = packed[start[l] + j];
    }

    // out = kernel(in) on the lanes in `which`; the other lanes of out keep their values. Where most
    // lanes need it, packing costs more than the few idle lanes, so it runs over them all.
    template <typename Kernel>
    LANES_INLINE static void overLanes(I which, const F* in, F* out, const Arrays& a, int n, Kernel kernel)
    {
        int lanes = 0;
        for (int l = 0; l < W; ++l)
            lanes += which[l] != 0 ? 1 : 0;
        if (4 * lanes >= 3 * W)
        {
            kernel(flat(const_cast<F*>(in)), flat(a.packedOut), n * W);
            for (int j = 0; j < n; ++j)
                out[j] = pick(which, a.packedOut[j], out[j]);
            return;
        }
        const int values = pack(which, in, a.packedIn, n);
        kernel(flat(a.packedIn), flat(a.packedOut), values);
        unpack(which, a.packedOut, out, n);
    }

    // The lanes in `used` whose wave is `wave`.
    LANES_INLINE static I lanesOf(Wave wave, I waves, I used)
    {
        return used & (waves == splat<I>(static_cast<std::int32_t>(wave)));
    }

    // out = the lane's own wave on the lanes in `used`, 0 on the others. The sine runs through the
    // library's kernel for its lanes only; the other waves are plain arithmetic, computed in the lanes.
    LANES_INLINE static void oscillatorLanes(I waves, I used, const F* phase, const F* dt, F* out, const Arrays& a,
                                             int n)
    {
        const I sine = lanesOf(Wave::sine, waves, used), triangle = lanesOf(Wave::triangle, waves, used),
                saw = lanesOf(Wave::saw, waves, used), square = lanesOf(Wave::square, waves, used);
        const bool anyTriangle = any(triangle), anySaw = any(saw), anySquare = any(square);
        for (int j = 0; j < n; ++j)
        {
            F wave = splat<F>(0.0f);
            if (anyTriangle)
                wave = pick(triangle, triangleWave(phase[j]), wave);
            if (anySaw)
                wave = pick(saw, sawWave(phase[j], dt[j]), wave);
            out[j] = wave;
        }
        if (anySquare)
        {
            F squares[VoiceLanes::kChunk];
            bandLimitedSquares(phase, dt, square, squares, n);
            for (int j = 0; j < n; ++j)
                out[j] = pick(square, squares[j], out[j]);
        }
        if (any(sine))
        {
            F* angle = a.packedDt;
            for (int j = 0; j < n; ++j)
                angle[j] = kTwoPi * phase[j];
            overLanes(sine, angle, out, a, n, vecmath::sin);
        }
    }

    // factor = 2^exponent as sweepFactors gives it, computed only on the lanes in `used` that sweep.
    LANES_INLINE static void sweepLanes(I used, const F* exponent, F* factor, const Arrays& a, int n)
    {
        I sweeping = splat<I>(0);
        for (int j = 0; j < n; ++j)
        {
            sweeping |= used & ~(absolute(exponent[j]) < kNegligibleExponent);
            factor[j] = splat<F>(1.0f);
        }
        if (!any(sweeping))
            return;
        overLanes(sweeping, exponent, factor, a, n, vecmath::exp2);
        for (int j = 0; j < n; ++j)
            factor[j] = pick(absolute(exponent[j]) < kNegligibleExponent, splat<F>(1.0f), factor[j]);
    }

    // The six squares of the metal noise, high-passed, for the lanes whose noise is metal. The six
    // phases step side by side, each its own chain.
    LANES_INLINE static void metalLanes(State& s, F* raw, int n)
    {
        F phase[6];
        for (int i = 0; i < 6; ++i)
            phase[i] = s.metalPhases[i];
        F lowpass = s.metalLowpass;
        for (int j = 0; j < n; ++j)
        {
            F sum = splat<F>(0.0f);
#pragma GCC unroll 6
            for (int i = 0; i < 6; ++i)
            {
                sum += bandLimitedSquare(phase[i], s.metalIncrements[i], s.metal);
                phase[i] = wrapPhase(phase[i] + s.metalIncrements[i]);
            }
            raw[j] = pick(s.metal, stages::metalFromSquares(sum, lowpass, s.metalHighpassCoef), raw[j]);
        }
        for (int i = 0; i < 6; ++i)
            s.metalPhases[i] = pick(s.metal, phase[i], s.metalPhases[i]);
        s.metalLowpass = pick(s.metal, lowpass, s.metalLowpass);
    }

    // The random draws of white, clap and crackle noise and of the click, each lane in its voice's
    // order; the crackle's second draw and the click's draw only where some lane makes them.
    template <bool kCrackle, bool kClick, typename PerSample>
    LANES_INLINE static void drawLanes(State& s, const Arrays& a, int n, PerSample alongside)
    {
        F* raw = a.noise;
        const I draws = s.whiteOrClap | s.crackle;
        const F coef = pick(s.crackle, splat<F>(stages::kCrackleLowpass), s.colourCoef);
        U rng = s.rngState;
        F lowpass = s.noiseLowpass;
        F crackleLevel = s.crackleLevel;
        for (int j = 0; j < n; ++j)
        {
            const U first = xorshift(rng);
            rng = pick(draws, first, rng);
            const F e = toRandom(first);
            // The low-pass is kept only where the lane draws, at the end.
            const F white = stages::colouredNoise(e, lowpass, coef, s.colourLow);
            raw[j] = pick(s.whiteOrClap, white, splat<F>(0.0f));
            if constexpr (kCrackle)
            {
                const I second = s.crackle & (absolute(e) < s.crackleChance);
                const U next = xorshift(rng);
                rng = pick(second, next, rng);
                F level = crackleLevel; // lanes of other noise kinds keep theirs, as their voices do
                stages::crackleLevel(level, second, toRandom(next));
                crackleLevel = pick(s.crackle, level, crackleLevel);
                raw[j] = pick(s.crackle, stages::crackle(lowpass, crackleLevel), raw[j]);
            }
            if constexpr (kClick)
            {
                const U clickDraw = xorshift(rng);
                rng = pick(s.clickOn, clickDraw, rng);
                a.clickDraw[j] = pick(s.clickOn, toRandom(clickDraw), splat<F>(0.0f));
            }
            else
            {
                a.clickDraw[j] = splat<F>(0.0f);
            }
            alongside(j);
        }
        s.rngState = rng;
        s.noiseLowpass = pick(draws, lowpass, s.noiseLowpass);
        s.crackleLevel = crackleLevel;
    }

    // The noise sources, scaled by their level and envelope, and the click's draws. `envelopes(j)`
    // steps sample j's envelopes in the draws' loop, so that their chains and the draws' overlap.
    template <typename PerSample>
    LANES_INLINE static void noiseLanes(State& s, const Arrays& a, int n, PerSample envelopes)
    {
        const bool crackle = any(s.crackle), click = any(s.clickOn);
        if (crackle)
            click ? drawLanes<true, true>(s, a, n, envelopes) : drawLanes<true, false>(s, a, n, envelopes);
        else
            click ? drawLanes<false, true>(s, a, n, envelopes) : drawLanes<false, false>(s, a, n, envelopes);

        F* raw = a.noise;
        if (any(s.clap))
            for (int l = 0; l < W; ++l)
                for (int j = 0; s.clap[l] != 0 && j < n && a.times[j][l] < kClapBurstEnd; ++j)
                    raw[j][l] *= clapBurst(a.times[j][l]);
        if (any(s.metal))
            metalLanes(s, raw, n);
        for (int j = 0; j < n; ++j)
            raw[j] = pick(s.noiseOn, stages::noise(raw[j], s.noise, a.noiseLevel[j]), splat<F>(0.0f));
    }

    // kRamp: whether some lane's attack is still ramping. Where none is, every lane's attack level is
    // exactly 1 and stays so: the ramp's steps and its factor 1 drop out.
    template <bool kRamp>
    LANES_INLINE static void renderBody(State& s, const Arrays& a, float* signal, int n)
    {
        // Envelopes and time, each chain in a register of its own, stepped in the noise's loop.
        {
            EnvelopeState<W> e = s.envelopes();
            noiseLanes(s, a, n, [&](int j) {
                stages::stepEnvelopes<kRamp>(s, s.choked, e);
                if constexpr (kRamp)
                    a.attack[j] = e.attackLevel;

                a.amp[j] = e.ampEnv;
                a.noiseLevel[j] = e.noiseEnv;
                a.click[j] = e.clickEnv;
                a.choke[j] = e.chokeGain;
                a.times[j] = e.time;
                a.pitchExponent[j] = e.pitchEnv;
                a.cutoffExponent[j] = e.filterEnv;
            });
            s.envelopes() = e;
        }
        for (int j = 0; j < n; ++j)
        {
            a.pitchExponent[j] = stages::pitchSweep(s.pitchDepth, a.pitchExponent[j]);
            a.cutoffExponent[j] = stages::cutoffSweep(s.cutoffDepth, a.cutoffExponent[j]);
        }

        // Pitch and phases.
        sweepLanes(s.used, a.pitchExponent, a.pitchFactor, a, n);
        I retuned = splat<I>(0);
        for (int j = 0; j < n; ++j)
        {
            a.pitchFactor[j] = stages::limitFrequency(s.pitch * a.pitchFactor[j], s.nyquistLimit);
            retuned |= a.pitchFactor[j] != s.frequencyKey;
        }
        // The increments are a function of the frequency alone: where no lane's moved, they stand. The
        // phases step in the same loop, so that their chains overlap the divisions.
        {
            const bool anyRetuned = any(retuned);
            F phase1 = s.phase1, phase2 = s.phase2;
            for (int j = 0; j < n; ++j)
            {
                F dt1 = s.phaseIncrement1, dt2 = s.phaseIncrement2;
                if (anyRetuned)
                    stages::phaseIncrements(a.pitchFactor[j], s.detuneRatio, s.nyquistLimit, s.sampleRate, dt1, dt2);
                a.dt1[j] = dt1;
                a.dt2[j] = dt2;
                a.phase1At[j] = phase1;
                a.phase2At[j] = phase2;
                phase1 = wrapPhase(phase1 + dt1);
                phase2 = wrapPhase(phase2 + dt2);
            }
            s.phase1 = phase1;
            s.phase2 = phase2;
        }
        s.frequency1 = a.pitchFactor[n - 1];
        s.phaseIncrement1 = a.dt1[n - 1];
        s.phaseIncrement2 = a.dt2[n - 1];

        // Tone and noise into the filter's input.
        if (any(s.toneOn))
        {
            oscillatorLanes(s.wave2, s.secondHeard, a.phase2At, a.dt2, a.o2, a, n);
            if (any(s.fmOn))
                for (int j = 0; j < n; ++j)
                    a.phase1At[j] = pick(s.fmOn, frac(a.phase1At[j] + s.fmDepth * a.o2[j]), a.phase1At[j]);
            oscillatorLanes(s.wave1, s.toneOn, a.phase1At, a.dt1, a.o1, a, n);
            for (int j = 0; j < n; ++j)
            {
                const F tone = pick(s.toneOn, stages::tone(a.o1[j], a.o2[j], s.mix, s.ring, s.oscLevel, a.amp[j]),
                                    splat<F>(0.0f));
                a.x[j] = kRamp ? stages::filterInput(tone, a.noise[j], a.attack[j]) : tone + a.noise[j];
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
                a.x[j] = kRamp ? stages::filterInput(splat<F>(0.0f), a.noise[j], a.attack[j]) : 0.0f + a.noise[j];
        }

        // Filter coefficients, computed only on the lanes whose cutoff moves, as the voice caches them.
        sweepLanes(s.used, a.cutoffExponent, a.cutoffFactor, a, n);
        I moves = splat<I>(0);
        for (int j = 0; j < n; ++j)
        {
            a.cutoffFactor[j] = stages::limitCutoff(s.cutoff * a.cutoffFactor[j], s.nyquistLimit);
            moves |= a.cutoffFactor[j] != s.cutoffKey;
        }
        moves &= s.used;
        if (any(moves))
        {
            F* g = a.wave;
            for (int j = 0; j < n; ++j)
                g[j] = kPi * a.cutoffFactor[j] / s.sampleRate;
            overLanes(moves, g, g, a, n, vecmath::tan);
            for (int j = 0; j < n; ++j)
            {
                F a1, a2, a3;
                stages::filterCoefficients(g[j], s.damping, a1, a2, a3);
                a.a1[j] = pick(moves, a1, s.svfA1);
                a.a2[j] = pick(moves, a2, s.svfA2);
                a.a3[j] = pick(moves, a3, s.svfA3);
            }
            s.cutoffKey = pick(moves, a.cutoffFactor[n - 1], s.cutoffKey);
            s.svfA1 = a.a1[n - 1];
            s.svfA2 = a.a2[n - 1];
            s.svfA3 = a.a3[n - 1];
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                a.a1[j] = s.svfA1;
                a.a2[j] = s.svfA2;
                a.a3[j] = s.svfA3;
            }
        }

        // The filter, and where each voice ends: after the first sample that passes the end test.
        F* low = a.pitchExponent;
        {
            F state1 = s.svfState1, state2 = s.svfState2;
            I ended = splat<I>(0), length = splat<I>(n);
            for (int j = 0; j < n; ++j)
            {
                stages::filterStep(a.x[j], a.a1[j], a.a2[j], a.a3[j], state1, state2, a.band[j], low[j]);

                const I ends = stages::endsAfter<kRamp>(s.toneOn, s.noiseOn, s.clickOn, a.attack[j], a.amp[j],
                                                        a.noiseLevel[j], a.click[j],
                                                        stages::filterIsQuiet(state1, state2), a.choke[j], a.times[j]);
                length = pick(ends & ~ended, splat<I>(j + 1), length);
                ended |= ends;
            }
            s.svfState1 = state1;
            s.svfState2 = state2;
            s.ended = ended;
            s.length = length;
        }

        // The filter's output, the click, the drive, level and pan.
        F* y = a.cutoffExponent;
        for (int j = 0; j < n; ++j)
        {
            const F highpass = stages::highpass(a.x[j], a.band[j], low[j], s.damping);
            const F filtered = pick(s.filterType == static_cast<int>(FilterType::highpass), highpass, a.x[j]);
            const F band = pick(s.filterType == static_cast<int>(FilterType::bandpass),
                                stages::bandpass(a.band[j], s.bandGain), filtered);
            const F out = pick(s.filterType == static_cast<int>(FilterType::lowpass), low[j], band);
            const F clicked = out + stages::click(a.clickDraw[j], s.click, a.click[j]);
            y[j] = pick(s.clickOn, clicked, out);
        }
        if (any(s.driveOn))
        {
            F* driven = a.wave;
            for (int j = 0; j < n; ++j)
                driven[j] = stages::driveIn(y[j], s.driveGain);
            overLanes(s.driveOn, driven, driven, a, n, vecmath::saturate);
            for (int j = 0; j < n; ++j)
                y[j] = pick(s.driveOn, stages::driveOut(driven[j], s.driveNorm), y[j]);
        }
        // Each lane's signal (panned and sent as it is added) into a row of its own, so that adding it
        // reads consecutive values: eight samples at a time transposed in registers, then the rest.
        int j = 0;
        for (; j + kLanes <= n; j += kLanes)
        {
            F row[kLanes];
            for (int m = 0; m < kLanes; ++m)
                row[m] = stages::signal(y[j + m], s.gain, a.choke[j + m]);
            for (int h = 0; h < W / kLanes; ++h)
            {
                F8 rows[kLanes];
                for (int m = 0; m < kLanes; ++m)
                    rows[m] = half(row[m], h);
                transpose(rows);
                for (int l = 0; l < kLanes; ++l)
                    store(signal + (h * kLanes + l) * VoiceLanes::kChunk + j, rows[l]);
            }
        }
        for (; j < n; ++j)
        {
            const F row = stages::signal(y[j], s.gain, a.choke[j]);
            for (int l = 0; l < W; ++l)
                signal[l * VoiceLanes::kChunk + j] = row[l];
        }
    }

    // The running state of `from`, and what its render gave, into `to`.
    static void keepRunningState(State& to, const State& from)
    {
        static_cast<VoiceState<W>&>(to) = from;
        to.frequency1 = from.frequency1;
        to.length = from.length;
        to.ended = from.ended;
    }

    // The body works on copies that nothing else can reach, so that the compiler keeps the state in
    // registers across the stores into the arrays.
    LANES_INLINE static void renderChunk(State& s, const Arrays& a, float* out, int n)
    {
        State state = s;
        const Arrays arrays = a;
        if (any(~(state.attackLevel == 1.0f)))
            renderBody<true>(state, arrays, out, n);
        else
            renderBody<false>(state, arrays, out, n);
        keepRunningState(s, state);
    }
};

#if TUMBALO_AVX2_PATH
// The same body compiled for AVX2, and with sixteen lanes for AVX-512: its callees are inlined into
// it or stay baseline code, so no such instruction reaches code that runs on a processor without it.
__attribute__((target("avx2"))) void renderAvx2(LaneState<8>& s, const Body<8>::Arrays& a, float* out, int n)
{
    Body<8>::renderChunk(s, a, out, n);
}

__attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq"))) void
renderAvx512(LaneState<16>& s, const Body<16>::Arrays& a, float* out, int n)
{
    Body<16>::renderChunk(s, a, out, n);
}
#endif

// The body as `path` builds it.
template <int W>
void renderOnPath(vecmath::Path path, LaneState<W>& s, const typename Body<W>::Arrays& a, float* out, int n)
{
#if TUMBALO_AVX2_PATH
    if constexpr (W == 16)
        renderAvx512(s, a, out, n);
    else if (path != vecmath::Path::scalar)
        renderAvx2(s, a, out, n);
    else
#endif
        Body<W>::renderChunk(s, a, out, n);
    (void) path;
}

// The chunk's arrays in `scratch`, one value per sample and lane.
template <int W>
typename Body<W>::Arrays arraysIn(VoiceLanes::Lanes* scratch)
{
    using F = typename Body<W>::F;
    constexpr int kArrays = sizeof(typename Body<W>::Arrays) / sizeof(F*);
    F* lanes[kArrays];
    for (int k = 0; k < kArrays; ++k)
        lanes[k] = reinterpret_cast<F*>(scratch[k]);
    return { lanes[0],  lanes[1],  lanes[2],  lanes[3],  lanes[4],  lanes[5],  lanes[6],  lanes[7],  lanes[8],
             lanes[9],  lanes[10], lanes[11], lanes[12], lanes[13], lanes[14], lanes[15], lanes[16], lanes[17],
             lanes[18], lanes[19], lanes[20], lanes[21], lanes[22], lanes[23], lanes[24], lanes[25], lanes[26] };
}

// One lane's signal, panned, into the outputs, and unpanned into the room's send.
LANES_INLINE void addBody(const float* signal, const float* gains, float* left, float* right, float* room, int n)
{
    const float panLeft = gains[0], panRight = gains[1], send = gains[2];
    for (int j = 0; j < n; ++j)
    {
        left[j] += panLeft * signal[j];
        right[j] += panRight * signal[j];
        room[j] += send * signal[j]; // after level, velocity and choke, but not panned
    }
}

void addBaseline(const float* signal, const float* gains, float* left, float* right, float* room, int n)
{
    addBody(signal, gains, left, right, room, n);
}

#if TUMBALO_AVX2_PATH
__attribute__((target("avx2"))) void addAvx2(const float* signal, const float* gains, float* left, float* right,
                                             float* room, int n)
{
    addBody(signal, gains, left, right, room, n);
}
#endif
} // namespace

void VoiceLanes::render(Voice* const* voices, float* const* left, float* const* right, float* room, int count,
                        int n) noexcept
{
    render(voices, count, n, 0);
    for (int l = 0; l < count; ++l)
        add(0, l, left[l], right[l], room);
    release();
}

void VoiceLanes::add(int group, int lane, float* left, float* right, float* room) const noexcept
{
    if (group < 0 || group >= kGroups || lane < 0 || lane >= kMaxLanes)
        return;
    const float* signal = outputs[group] + lane * kChunk;
#if TUMBALO_AVX2_PATH
    if (path != vecmath::Path::scalar)
        return addAvx2(signal, pans[group][lane], left, right, room, lengths[group][lane]);
#endif
    addBaseline(signal, pans[group][lane], left, right, room, lengths[group][lane]);
}

void VoiceLanes::prepare(vecmath::Path onPath) noexcept
{
    release();
    path = onPath;
}

int VoiceLanes::width(vecmath::Path onPath) noexcept { return onPath == vecmath::Path::avx512 ? kMaxLanes : kMinLanes; }

template <int W>
LaneState<W>& VoiceLanes::stateOf(int group) noexcept
{
    static_assert(sizeof(LaneState<W>) <= kStateBytes && alignof(LaneState<W>) <= 64, "states holds one per group");
    return *std::launder(reinterpret_cast<LaneState<W>*>(states[group]));
}

void VoiceLanes::render(Voice* const* voices, int count, int n, int group) noexcept
{
    // Eight voices or fewer take the narrower vectors, where two widths are at hand.
    const int lanes = count > kMinLanes ? width() : kMinLanes;
    if (count < 1 || count > lanes || n < 1 || n > kChunk || group < 0 || group >= kGroups)
        return;
#if TUMBALO_AVX2_PATH // only this build has the wider body
    if (lanes == kMaxLanes)
        return renderLanes<kMaxLanes>(voices, count, n, group);
#endif
    renderLanes<kMinLanes>(voices, count, n, group);
}

template <int W>
void VoiceLanes::renderLanes(Voice* const* voices, int count, int n, int group) noexcept
{
    const auto holds = [this](int g, const Voice* voice) {
        return std::find(held[g], held[g] + heldCount[g], voice) != held[g] + heldCount[g];
    };
    const bool same = heldCount[group] == count && widths[group] == W
                   && std::equal(voices, voices + count, held[group]);
    if (!same)
    {
        // A voice another group keeps is current only once that group writes it back, and that
        // group must then forget it, or its older copy would later overwrite the voice.
        for (int g = 0; g < kGroups; ++g)
            if (g == group || std::any_of(voices, voices + count, [&](const Voice* v) { return holds(g, v); }))
                writeBack(g);
        gather<W>(voices, count, group);
    }

    LaneState<W>& s = stateOf<W>(group);
    renderOnPath<W>(path, s, arraysIn<W>(scratch), outputs[group], n);

    for (int l = 0; l < kMaxLanes; ++l)
        lengths[group][l] = l < count ? s.length[l] : 0;
    for (int l = 0; l < count; ++l)
        voices[l]->active = s.ended[l] == 0;
}

void VoiceLanes::release() noexcept
{
    for (int g = 0; g < kGroups; ++g)
        writeBack(g);
}

// The voices' values into the group's lanes. Unused lanes repeat the first voice, so every lane
// holds ordinary numbers, with every section off; they are never stored.
template <int W>
void VoiceLanes::gather(Voice* const* voices, int count, int group) noexcept
{
    LaneState<W>& s = stateOf<W>(group);
    for (int l = 0; l < W; ++l)
    {
        const Voice& v = *voices[l < count ? l : 0];
        const PadParams& p = v.params;
#define TUMBALO_LANES_GATHER(name) s.name[l] = v.name;
        TUMBALO_LANES_FIXED_VALUES(TUMBALO_LANES_GATHER)
        TUMBALO_VOICE_ENVELOPES(TUMBALO_LANES_GATHER)
        TUMBALO_VOICE_RUNNING_VALUES(TUMBALO_LANES_GATHER)
#undef TUMBALO_LANES_GATHER
        s.rngState[l] = v.rngState;
        for (int i = 0; i < 6; ++i)
        {
            s.metalIncrements[i][l] = v.metalIncrements[i];
            s.metalPhases[i][l] = v.metalPhases[i];
        }
        s.pitch[l] = p.pitch * v.pitchRatio;
        s.pitchDepth[l] = p.pitchEnv;
        s.cutoffDepth[l] = stages::cutoffDepth(p.filterEnv);
        s.cutoff[l] = p.cutoff;
        s.oscLevel[l] = p.oscLevel;
        s.mix[l] = p.mix;
        s.ring[l] = p.ring;
        s.fmDepth[l] = stages::fmDepth(p.fm);
        s.noise[l] = p.noise;
        s.click[l] = p.click;

        const bool real = l < count; // a repeat computes nothing it need not
        const auto mask = [real](bool on) { return real && on ? -1 : 0; };
        const bool noiseOn = p.noise > 0.0f;
        s.used[l] = mask(true);
        s.choked[l] = mask(v.choked);
        s.toneOn[l] = mask(p.oscLevel > 0.0f);
        s.secondHeard[l] = mask(p.oscLevel > 0.0f && secondOscillatorHeard(p));
        s.noiseOn[l] = mask(noiseOn);
        s.clickOn[l] = mask(p.click > 0.0f);
        s.fmOn[l] = mask(p.fm > 0.0f);
        s.driveOn[l] = mask(stages::driveIsOn(p.drive));
        s.colourLow[l] = mask(p.noiseColour < 0.5f);
        s.whiteOrClap[l] = mask(noiseOn && (p.noiseType == NoiseType::white || p.noiseType == NoiseType::clap));
        s.clap[l] = mask(noiseOn && p.noiseType == NoiseType::clap);
        s.crackle[l] = mask(noiseOn && p.noiseType == NoiseType::crackle);
        s.metal[l] = mask(noiseOn && p.noiseType == NoiseType::metal);
        s.wave1[l] = static_cast<std::int32_t>(p.wave1);
        s.wave2[l] = static_cast<std::int32_t>(p.wave2);
        s.filterType[l] = static_cast<std::int32_t>(p.filterType);
    }

    for (int l = 0; l < count; ++l)
    {
        held[group][l] = voices[l];
        pans[group][l][0] = voices[l]->panLeft;
        pans[group][l][1] = voices[l]->panRight;
        pans[group][l][2] = voices[l]->params.room;
    }
    heldCount[group] = count;
    widths[group] = W;
}

// The running state of the group's voices back into them; the group then holds none.
void VoiceLanes::writeBack(int group) noexcept
{
    widths[group] == kMaxLanes ? writeBackLanes<kMaxLanes>(group) : writeBackLanes<kMinLanes>(group);
}

template <int W>
void VoiceLanes::writeBackLanes(int group) noexcept
{
    const LaneState<W>& s = stateOf<W>(group);
    for (int l = 0; l < heldCount[group]; ++l)
    {
        Voice& v = *held[group][l];
#define TUMBALO_LANES_WRITE_BACK(name) v.name = s.name[l];
        TUMBALO_VOICE_ENVELOPES(TUMBALO_LANES_WRITE_BACK)
        TUMBALO_VOICE_RUNNING_VALUES(TUMBALO_LANES_WRITE_BACK)
#undef TUMBALO_LANES_WRITE_BACK
        v.rngState = s.rngState[l];
        for (int i = 0; i < 6; ++i)
            v.metalPhases[i] = s.metalPhases[i][l];
        v.frequency1 = v.frequencyKey = s.frequency1[l];
    }
    heldCount[group] = 0;
}
} // namespace drum
