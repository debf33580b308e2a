// The whole processor per block at 48 kHz: in the states a session spends most time in (blocks of
// 512), and with a full pool of voices in small blocks, where the worst block counts.
// Idle is compared with a silent block whose room still rings: that is what every silent block
// cost before tails ended.
#include "FrameworkReverb.h"
#include "ThreadCpuTime.h"
#include "dsp/OutputStage.h"
#include "plugin/TumbaloProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Session
{
    juce::ScopedJuceInitialiser_GUI juce;
    TumbaloProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;

    Session() { processor.prepareToPlay(kRate, kBlock); }
    void block() { processor.processBlock(buffer, midi); }
    void strike(int note)
    {
        midi.addEvent(juce::MidiMessage::noteOn(10, note, static_cast<juce::uint8>(127)), 0);
        block();
        midi.clear();
    }
};

void idle(benchmark::State& state)
{
    Session session;
    session.strike(38);
    for (int i = 0; i < 2000; ++i) // until the strike and its room have ended
        session.block();
    for (auto _ : state)
        session.block();
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void silentWithRingingRoom(benchmark::State& state)
{
    Session session;
    session.processor.getParameterState().getParameter("roomSize")->setValueNotifyingHost(1.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        session.strike(38); // the room rings on after the voice; the timed blocks have no voice
        for (int i = 0; i < 100; ++i)
            session.block();
        state.ResumeTiming();
        for (int i = 0; i < 16; ++i)
            session.block();
    }
    state.SetItemsProcessed(state.iterations() * 16 * kBlock);
}
// The room alone, the framework's reverb against its transcription, on a quiet tail.
template <typename Room>
void room(benchmark::State& state)
{
    Room reverb;
    reverb.setSampleRate(kRate);
    reverb.reset();
    const auto settings = drum::outputstage::roomSettings(1.0f);
    if constexpr (std::is_same_v<Room, juce::Reverb>)
        reverb.setParameters(frameworkReverbSettings(settings));
    else
        reverb.setParameters(settings);
    std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
    left[0] = right[0] = 1.0f;
    for (auto _ : state)
    {
        reverb.processStereo(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
// A full pool: 24 voices kept sounding (two strikes of each pad every half second), blocks of 64.
// Reports the worst block of the run and what share of its real-time budget (64 / 48 kHz) it took,
// by the wall clock and by the thread's CPU time, which leaves out the time the thread was
// preempted.
// Argument 1 runs the multi-output edition with every output on: each pad sounds on its own output,
// so every block clears and soft-clips all thirteen pairs.
void fullPoolWorstBlock(benchmark::State& state)
{
    constexpr int kSmallBlock = 64;
    juce::ScopedJuceInitialiser_GUI juce;
    TumbaloProcessor processor(state.range(0) == 1 ? Edition::multiOutput : Edition::stereo);
    processor.getOutputAssignment().setAll(true);
    processor.prepareToPlay(kRate, kSmallBlock);
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), kSmallBlock);
    const int notes[] = { 36, 37, 38, 39, 40, 41, 42, 45, 46, 48, 49, 56 };
    double worst = 0.0, worstCpu = 0.0, strikeCpu = 0.0, otherCpu = 0.0;
    long blocks = 0, strikeBlocks = 0;
    std::vector<double> took;
    took.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state)
    {
        juce::MidiBuffer midi;
        const bool strikes = blocks % 375 == 0;
        if (strikes) // every half second
            for (int round = 0; round < 2; ++round)
                for (const int note : notes)
                    midi.addEvent(juce::MidiMessage::noteOn(10, note, static_cast<juce::uint8>(127)), round);
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock(buffer, midi);
        const std::chrono::duration<double> block = std::chrono::steady_clock::now() - start;
        const double cpu = threadCpuSeconds() - cpuStart;
        worstCpu = std::max(worstCpu, cpu);
        (strikes ? strikeCpu : otherCpu) += cpu;
        strikeBlocks += strikes ? 1 : 0;
        worst = std::max(worst, block.count());
        took.push_back(block.count());
        ++blocks;
    }
    // On a shared machine the single worst block may be the system's (a preemption); the 99.9th
    // percentile shows what the blocks themselves cost at their slowest.
    std::sort(took.begin(), took.end());
    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["p999_block_us"] = took[took.size() * 999 / 1000] * 1.0e6;
    state.counters["worst_share_of_budget"] = worst / (kSmallBlock / kRate);
    state.counters["worst_cpu_block_us"] = worstCpu * 1.0e6;
    state.counters["worst_cpu_share_of_budget"] = worstCpu / (kSmallBlock / kRate);
    // The blocks that start 24 strikes against the rest, on average: where the worst comes from.
    state.counters["strike_block_cpu_us"] = strikeCpu / static_cast<double>(strikeBlocks) * 1.0e6;
    state.counters["other_block_cpu_us"] = otherCpu / static_cast<double>(blocks - strikeBlocks) * 1.0e6;
    state.SetItemsProcessed(state.iterations() * kSmallBlock);
}
} // namespace

BENCHMARK(fullPoolWorstBlock)->ArgName("multi")->Arg(0)->Arg(1)->Iterations(75000); // 100 s of audio
BENCHMARK(room<juce::Reverb>);
BENCHMARK(room<drum::RoomReverb>);
BENCHMARK(idle);
BENCHMARK(silentWithRingingRoom);
BENCHMARK_MAIN();
