// Arbitrary bytes as a session: MIDI events, parameter changes, block sizes, channel counts,
// sample-rate changes and program changes, in any order.
#include "FuzzHarness.h"

namespace
{
// Deals out the input one byte at a time. Past the end byte() gives 0 and `at` stays put, so an
// operation cut short still finishes, with zeros for its missing operands.
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    float unit() { return static_cast<float>(byte()) / 255.0f; }
};
} // namespace

// The first byte picks the starting rate; after that, a byte modulo 8 picks an operation and the
// bytes behind it are its operands. Nothing here resets the shared processor, so parameter values
// set by one input are still there for the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzedProcessor();
    static const double rates[] = { 1234.5678, 8000, 22050, 44100, 48000, 96000, 192000, 384000, 1234567.8 };
    Reader in { data, size };
    processor.prepareToPlay(rates[in.byte() % 9], 512);

    // Events pile up here until a block takes them. Note offsets reach 255 * 8 = 2040, which may
    // lie beyond the end of that block.
    juce::MidiBuffer midi;
    const auto& parameters = processor.getParameters();
    while (in.more())
    {
        switch (in.byte() % 8)
        {
            case 0:
                midi.addEvent(juce::MidiMessage::noteOn(1 + in.byte() % 16, in.byte() & 127, in.byte()), in.byte() * 8);
                break;
            case 1:
                midi.addEvent(juce::MidiMessage::noteOff(1 + in.byte() % 16, in.byte() & 127), in.byte() * 8);
                break;
            case 2:
                midi.addEvent(juce::MidiMessage::controllerEvent(1 + in.byte() % 16, in.byte() & 127, in.byte() & 127),
                              in.byte() * 8);
                break;
            // Dividing by 256 keeps the index in range: with 100 parameters, byte 255 gives 25500
            // / 256 = 99.
            case 3: parameters[in.byte() * parameters.size() / 256]->setValueNotifyingHost(in.unit()); break;
            // Programs -1 to 5, so a negative number is tried too.
            case 4: processor.setCurrentProgram(static_cast<int>(in.byte() % 7) - 1); break;
            case 5: processor.prepareToPlay(rates[in.byte() % 9], 1 + in.byte() * 4); break;
            case 6: midi.addEvent(juce::MidiMessage::pitchWheel(1, in.byte() * 64), in.byte()); break;
            default:
            {
                // A block: any size up to 4096 (beyond the announced one too), mono or stereo.
                const int samples = (in.byte() << 4) | (in.byte() & 15);
                juce::AudioBuffer<float> buffer(1 + in.byte() % 2, samples);
                processor.processBlock(buffer, midi);
                requireSoundOutput(buffer);
                midi.clear();
                break;
            }
        }
    }
    // Events added after the last block still reach the processor, and even an empty input renders
    // once.
    juce::AudioBuffer<float> tail(2, 64);
    processor.processBlock(tail, midi);
    requireSoundOutput(tail);
    return 0;
}
