// Arbitrary bytes as a saved state: restore, save, restore what was saved, play a note.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzedProcessor();
    static const bool prepared = [&] {
        processor.prepareToPlay(48000.0, 256);
        return true;
    }();
    (void) prepared;

    processor.setStateInformation(data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock again;
    processor.getStateInformation(again);
    if (again != saved)
        std::abort(); // a restored state must save as it was restored

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 36 + static_cast<int>(size % 61), static_cast<juce::uint8>(127)), 0);
    processor.processBlock(buffer, midi);
    requireSoundOutput(buffer);
    return 0;
}
