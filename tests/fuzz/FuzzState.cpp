// Arbitrary bytes as a saved state: restore, save, restore what was saved (which must give the
// same parameter values), play a note.
#include "FuzzHarness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzedProcessor();
    static const bool prepared = [&] {
        processor.prepareToPlay(48000.0, 256);
        return true;
    }();
    (void) prepared;

    processor.setStateInformation(data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    const int kit = processor.getCurrentKit();

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != values[static_cast<std::size_t>(i)])
            std::abort(); // what was saved must bring back what was there
    if (processor.getCurrentKit() != kit)
        std::abort();

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 36 + static_cast<int>(size % 61), static_cast<juce::uint8>(127)), 0);
    processor.processBlock(buffer, midi);
    requireSoundOutput(buffer);
    return 0;
}
