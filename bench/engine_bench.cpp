// Cost of the sound engine in nanoseconds per voice-sample: each factory pad from strike to end,
// each kit's duration-weighted average (all twelve pads in a row), and each kit in a full pool of 24
// voices sounding at once. Runs at 48 kHz with flush-to-zero on, as the processor runs it.
// The engine runs on each path the processor has ("avx512", "avx2", "scalar"; TUMBALO_SIMD caps them),
// and the tests' literal per-sample transcription runs beside them as the yardstick: on a shared machine the ratio
// of engine to literal is steadier than either figure.
#include "LiteralVoice.h"
#include "dsp/Engine.h"
#include "dsp/OfflineStrike.h"
#include "dsp/VectorMath.h"
#include "dsp/Voice.h"
#include "kit/FactoryKits.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace
{
constexpr float kSampleRate = 48000.0f;

void flushDenormalsToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); } // FTZ and DAZ

// Renders one strike to its end in blocks, as the engine does (the block path is what is timed);
// returns the samples it took.
long renderStrike(drum::Voice& voice, const drum::PadParams& params)
{
    constexpr int kBlock = 256;
    float left[kBlock], right[kBlock], room[kBlock];
    drum::startStrike(voice, params, { kSampleRate });
    long samples = 0;
    while (voice.active)
    {
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        std::fill(std::begin(room), std::end(room), 0.0f);
        samples += voice.render(left, right, room, kBlock);
        benchmark::DoNotOptimize(left);
    }
    return samples;
}

void setPerSampleCounter(benchmark::State& state, double samplesPerIteration)
{
    // Time per sample: the invert of a rate; shown in seconds (n = nanoseconds).
    state.counters["per_voice_sample"] = benchmark::Counter(
        samplesPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void padStrike(benchmark::State& state, int kit, int pad)
{
    flushDenormalsToZero();
    const drum::PadParams params = drum::factoryPad(kit, pad);
    drum::Voice voice;
    long samples = 0;
    for (auto _ : state)
        samples = renderStrike(voice, params);
    setPerSampleCounter(state, static_cast<double>(samples));
}

long renderStrike(literal::Voice& voice, const drum::PadParams& params)
{
    voice.start(params, 1.0f, 1.0f, drum::kFirstSeed);
    long samples = 0;
    float left, right, room;
    while (voice.active)
    {
        voice.next(left, right, room);
        benchmark::DoNotOptimize(left);
        ++samples;
    }
    return samples;
}

using drum::vecmath::Path;

// The path the engine's benchmarks run on; restored to the best one afterwards.
struct PathChoice
{
    explicit PathChoice(Path path) { drum::vecmath::forcePath(path); }
    ~PathChoice() { drum::vecmath::forceScalar(false); }
};

template <typename VoiceType>
void kitStrikes(benchmark::State& state, int kit, Path onPath)
{
    flushDenormalsToZero();
    const PathChoice path(onPath);
    drum::PadParams pads[drum::kNumPads];
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        pads[pad] = drum::factoryPad(kit, pad);
    VoiceType voice;
    long samples = 0;
    for (auto _ : state)
    {
        samples = 0;
        for (const auto& params : pads)
            samples += renderStrike(voice, params);
    }
    setPerSampleCounter(state, static_cast<double>(samples));
}

// A full pool: every pad of the kit struck twice, then 2048 samples (every pad outlasts them) of
// all 24 voices; the timed loop includes the strikes. Without choke groups, so all 24 sound in the
// engine as in the literal pool.
constexpr int kPoolBlock = 512, kPoolBlocks = 4;

drum::PadParams poolPad(int kit, int pad)
{
    auto params = drum::factoryPad(kit, pad);
    params.group = 0;
    return params;
}

void enginePool(benchmark::State& state, int kit, Path onPath)
{
    flushDenormalsToZero();
    const PathChoice path(onPath);
    static drum::Engine engine;
    engine.prepare(kSampleRate);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        engine.pads[pad] = poolPad(kit, pad);
    float left[kPoolBlock], right[kPoolBlock], room[kPoolBlock];
    for (auto _ : state)
    {
        for (int i = 0; i < drum::Engine::kNumVoices; ++i)
            engine.trigger(i % drum::kNumPads, 1.0f, 1.0f);
        for (int b = 0; b < kPoolBlocks; ++b)
        {
            std::fill(std::begin(left), std::end(left), 0.0f);
            std::fill(std::begin(right), std::end(right), 0.0f);
            std::fill(std::begin(room), std::end(room), 0.0f);
            engine.render(left, right, room, kPoolBlock);
            benchmark::DoNotOptimize(left);
        }
    }
    setPerSampleCounter(state, drum::Engine::kNumVoices * kPoolBlock * kPoolBlocks);
}

// The same pool of literal voices, each stepped per sample and summed in voice order.
void literalPool(benchmark::State& state, int kit)
{
    flushDenormalsToZero();
    static literal::Voice voices[drum::Engine::kNumVoices];
    float left[kPoolBlock], right[kPoolBlock], room[kPoolBlock];
    std::uint32_t seed = drum::kFirstSeed;
    for (auto _ : state)
    {
        for (int i = 0; i < drum::Engine::kNumVoices; ++i)
        {
            voices[i].start(poolPad(kit, i % drum::kNumPads), 1.0f, 1.0f, seed);
            seed += drum::kSeedStep;
        }
        for (int b = 0; b < kPoolBlocks; ++b)
        {
            std::fill(std::begin(left), std::end(left), 0.0f);
            std::fill(std::begin(right), std::end(right), 0.0f);
            std::fill(std::begin(room), std::end(room), 0.0f);
            for (auto& voice : voices)
                for (int j = 0; j < kPoolBlock && voice.active; ++j)
                {
                    float l, r, m;
                    voice.next(l, r, m);
                    left[j] += l;
                    right[j] += r;
                    room[j] += m;
                }
            benchmark::DoNotOptimize(left);
        }
    }
    setPerSampleCounter(state, drum::Engine::kNumVoices * kPoolBlock * kPoolBlocks);
}

std::string shortName(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c == ' ')
            c = '_';
    return s;
}

// Each path the processor has (the environment may cap it), best first, then the yardstick.
std::vector<Path> pathsHere()
{
    std::vector<Path> paths;
    for (auto path = std::rbegin(drum::vecmath::kPaths); path != std::rend(drum::vecmath::kPaths); ++path)
        if (*path <= drum::vecmath::bestPath())
            paths.push_back(*path);
    return paths;
}

const int registered = [] {
    for (int kit = 0; kit < drum::kNumKits; ++kit)
    {
        const std::string name = "kit_average/" + shortName(drum::kKitNames[kit]) + "/";
        for (const Path path : pathsHere())
            benchmark::RegisterBenchmark((name + drum::vecmath::nameOf(path)).c_str(), kitStrikes<drum::Voice>, kit,
                                         path)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "literal").c_str(), kitStrikes<literal::Voice>, kit, Path::scalar)
            ->Unit(benchmark::kMillisecond);
    }
    for (int kit = 0; kit < drum::kNumKits; ++kit)
    {
        const std::string name = "pool_24_voices/" + shortName(drum::kKitNames[kit]) + "/";
        for (const Path path : pathsHere())
            benchmark::RegisterBenchmark((name + drum::vecmath::nameOf(path)).c_str(), enginePool, kit, path)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "literal").c_str(), literalPool, kit)->Unit(benchmark::kMicrosecond);
    }
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            benchmark::RegisterBenchmark(
                ("pad/" + shortName(drum::kKitNames[kit]) + "/" + shortName(drum::kPads[pad].name)).c_str(), padStrike,
                kit, pad)
                ->Unit(benchmark::kMicrosecond);
    return 0;
}();
} // namespace

BENCHMARK_MAIN();
