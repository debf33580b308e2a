// Cost of the sound engine in nanoseconds per voice-sample: each factory pad from strike to end,
// each kit's duration-weighted average (all twelve pads in a row), and the engine with 24 voices
// sounding at once. Runs at 48 kHz with flush-to-zero on, as the processor runs it.
// The kit averages of the tests' literal per-sample transcription run beside them as a yardstick:
// on a shared machine the ratio of the two is steadier than either figure.
#include "LiteralVoice.h"
#include "dsp/Engine.h"
#include "dsp/FactoryKits.h"
#include "dsp/OfflineStrike.h"
#include "dsp/Voice.h"

#include <benchmark/benchmark.h>

#include <string>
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

template <typename VoiceType>
void kitStrikes(benchmark::State& state, int kit)
{
    flushDenormalsToZero();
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

void engineFullPool(benchmark::State& state)
{
    flushDenormalsToZero();
    constexpr int kBlock = 512, kBlocks = 4; // every first-kit pad outlasts 2048 samples
    static drum::Engine engine;
    engine.prepare(kSampleRate);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        engine.pads[pad] = drum::factoryPad(0, pad);
    float left[kBlock], right[kBlock], room[kBlock];
    for (auto _ : state)
    {
        for (int i = 0; i < drum::Engine::kNumVoices; ++i)
            engine.trigger(i % drum::kNumPads, 1.0f, 1.0f);
        for (int b = 0; b < kBlocks; ++b)
        {
            std::fill(std::begin(left), std::end(left), 0.0f);
            std::fill(std::begin(right), std::end(right), 0.0f);
            std::fill(std::begin(room), std::end(room), 0.0f);
            engine.render(left, right, room, kBlock);
            benchmark::DoNotOptimize(left);
        }
    }
    setPerSampleCounter(state, drum::Engine::kNumVoices * kBlock * kBlocks);
}

std::string shortName(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c == ' ')
            c = '_';
    return s;
}

const int registered = [] {
    for (int kit = 0; kit < drum::kNumKits; ++kit)
    {
        const std::string kitName = shortName(drum::kKitNames[kit]);
        benchmark::RegisterBenchmark(("kit_average/" + kitName).c_str(), kitStrikes<drum::Voice>, kit)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("kit_average_literal/" + kitName).c_str(), kitStrikes<literal::Voice>, kit)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("engine_24_voices", engineFullPool)->Unit(benchmark::kMicrosecond);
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
