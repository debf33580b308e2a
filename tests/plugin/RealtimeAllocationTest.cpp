// processBlock must not allocate. This executable replaces the C library's allocation entry
// points with counting wrappers (the C++ operators new end up in malloc too) and counts what
// the processing thread allocates while blocks run.
#include "ProcessorFixture.h"

#include "kit/FactoryKits.h"

#include <atomic>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocations { 0 };

void count()
{
    if (countingThisThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
}

// Counts the allocations of this thread while it lives.
struct AllocationCounter
{
    AllocationCounter()
    {
        allocations = 0;
        countingThisThread = true;
    }
    ~AllocationCounter() { countingThisThread = false; }
    long count() const { return allocations.load(); }
};
} // namespace

extern "C"
{
void* malloc(std::size_t size)
{
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    count();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    count();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}
}

class RealtimeTest : public ProcessorFixture
{
};

TEST_F(RealtimeTest, TheCounterSeesAllocations)
{
    AllocationCounter counter;
    juce::MemoryBlock block(1000); // malloc
    juce::String text("grows");    // operator new
    for (int i = 0; i < 8; ++i)
        text += text;
    EXPECT_GE(counter.count(), 2);
    EXPECT_EQ(block.getSize(), 1000u);
}

TEST_F(RealtimeTest, ProcessBlockAllocatesNothing)
{
    juce::MidiBuffer midi;
    midi.ensureSize(4096); // a host hands over a buffer with room for its events
    juce::AudioBuffer<float> stereo(2, kBlock), mono(1, kBlock);
    juce::Random rng(7);

    long allocated = 0;
    for (int block = 0; block < 400; ++block)
    {
        // Between blocks, as the message thread would: kit loads, parameter moves, editor notes.
        if (block % 50 == 10)
            processor.loadKit(block / 50 % 5);
        if (block % 7 == 3)
            set("p" + juce::String(1 + rng.nextInt(12)) + "_cutoff", 100.0f + 10000.0f * rng.nextFloat());
        if (block % 13 == 5)
            set("roomSize", rng.nextFloat());
        if (block % 17 == 2)
            set("gain", -20.0f + 20.0f * rng.nextFloat());
        if (block % 11 == 0)
            processor.getKeyboardState().noteOn(10, 38, 0.8f);
        if (block % 11 == 1)
            processor.getKeyboardState().noteOff(10, 38, 0.0f);

        midi.clear();
        for (int e = 0; e < 6; ++e)
            midi.addEvent(
                juce::MidiMessage::noteOn(10, 35 + rng.nextInt(62), static_cast<juce::uint8>(1 + rng.nextInt(127))),
                rng.nextInt(kBlock));
        if (block % 40 == 39)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 120, 0), 17);

        const int samples = block % 9 == 4 ? 1 + rng.nextInt(kBlock) : kBlock; // odd sizes too
        auto& buffer = block % 5 == 0 ? mono : stereo;
        buffer.setSize(buffer.getNumChannels(), samples, false, false, true);

        AllocationCounter counter;
        processor.processBlock(buffer, midi);
        allocated += counter.count();
    }
    EXPECT_EQ(allocated, 0);
}

TEST_F(RealtimeTest, TheMultiOutputEditionAllocatesNothingEither)
{
    // Every pad output on but one, which the host switched off; half the pads play on their own.
    TumbaloProcessor multi(Edition::multiOutput);
    multi.getOutputAssignment().setOwnOutputs(0b101101011010);
    auto layout = multi.getBusesLayout();
    layout.outputBuses.getReference(1 + drum::clap) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE(multi.setBusesLayout(layout));
    multi.prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(multi.getTotalNumOutputChannels(), kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    juce::Random rng(11);

    long allocated = 0;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        for (int e = 0; e < 4; ++e)
            midi.addEvent(juce::MidiMessage::noteOn(10, 35 + rng.nextInt(22), static_cast<juce::uint8>(127)),
                          rng.nextInt(kBlock));
        AllocationCounter counter;
        multi.processBlock(buffer, midi);
        allocated += counter.count();
    }
    EXPECT_EQ(allocated, 0);
}
