#include "plugin/TumbaloProcessor.h"

#include "gui/TumbaloEditor.h"
#include "plugin/MidiNoteMap.h"

#include <cmath>

namespace
{
constexpr double kGainRampSeconds = 0.02;
constexpr float kOutputHeadroom = 0.6f; // the soft clip starts well below full scale
} // namespace

TumbaloProcessor::TumbaloProcessor()
    : AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "TUMBALO", createLayout())
{
    masterGain.setCurrentAndTargetValue(0.0f);

    for (int pad = 0; pad < drum::kNumPads; ++pad)
        for (int i = 0; i < drum::kNumPadParams; ++i)
            padValues[pad][i] = parameters.getRawParameterValue(padParamId(pad, drum::padParamAt(i)));
    selectedPadValue = parameters.getRawParameterValue("pad");
    roomSizeValue = parameters.getRawParameterValue("roomSize");
    gainValue = parameters.getRawParameterValue("gain");

    parameters.state.setProperty("kit", 0, nullptr);
}

const juce::String TumbaloProcessor::getName() const { return "Tumbalo Oase"; }

bool TumbaloProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* TumbaloProcessor::createEditor()
{
    return new TumbaloEditor(*this);
}

void TumbaloProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    engine.prepare(static_cast<float>(sampleRate));
    reverb.setSampleRate(sampleRate);
    reverb.reset();
    lastRoomSize = -1.0f; // the next sync reconfigures the reverb

    const int roomSamples = std::max(samplesPerBlock, 1);
    if (roomBuffer.getNumChannels() != 2 || roomBuffer.getNumSamples() != roomSamples)
        roomBuffer.setSize(2, roomSamples);

    masterGain.reset(sampleRate, kGainRampSeconds);
    masterGain.setCurrentAndTargetValue(gainFactor(gainValue->load()));
    keyboardState.reset();
    updateParameters();
}

void TumbaloProcessor::renderSegment(float* left, float* right, float* room, int from, int to)
{
    if (to > from)
        engine.render(left + from, right + from, room + from, to - from);
}

void TumbaloProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    buffer.clear();
    if (roomBuffer.getNumSamples() < n)
        roomBuffer.setSize(2, n, false, false, true); // only when a host exceeds its announced block size
    roomBuffer.clear();

    updateParameters();

    // Notes from the editor join the block; incoming notes light up the on-screen keyboard. A block
    // without samples has no position to put the editor's notes at: they wait for the next one.
    if (n > 0)
        keyboardState.processNextMidiBuffer(midi, 0, n, true);

    if (channels < 1)
    {
        midi.clear();
        return;
    }
    float* left = buffer.getWritePointer(0);
    float* right = channels >= 2 ? buffer.getWritePointer(1) : roomBuffer.getWritePointer(1);
    float* room = roomBuffer.getWritePointer(0);

    // Render up to each event, so every strike starts at its own sample.
    int rendered = 0;
    for (const auto event : midi)
    {
        const int position = juce::jlimit(0, n, event.samplePosition);
        renderSegment(left, right, room, rendered, position);
        rendered = std::max(rendered, position);

        const auto message = event.getMessage();
        if (message.isNoteOn())
        {
            const auto target = notemap::targetOf(message.getNoteNumber());
            if (target.pad == notemap::kIgnored)
                continue;
            const int pad = target.pad == notemap::kSelectedPad ? juce::jlimit(0, drum::kNumPads - 1, engine.selectedPad)
                                                                : target.pad;
            const float velocity = static_cast<float>(message.getVelocity()) / 127.0f;
            engine.trigger(pad, velocity, target.pitchRatio);
            padVelocity[pad].store(velocity);
            padHits[pad].fetch_add(1);
        }
        else if (message.isController()
                 && (message.getControllerNumber() == 120 || message.getControllerNumber() == 121))
        {
            engine.allSoundOff(); // all sound off, reset all controllers
        }
    }
    renderSegment(left, right, room, rendered, n);

    if (channels == 1)
        for (int i = 0; i < n; ++i)
            left[i] = 0.5f * (left[i] + right[i]);

    // The room send is mono: both reverb inputs get it, and with no dry level both come back wet.
    roomBuffer.copyFrom(1, 0, roomBuffer, 0, 0, n);
    float* roomLeft = roomBuffer.getWritePointer(0);
    float* roomRight = roomBuffer.getWritePointer(1);
    if (n > 0)
        reverb.processStereo(roomLeft, roomRight, n);

    for (int i = 0; i < n; ++i)
    {
        const float g = kOutputHeadroom * masterGain.getNextValue();
        if (channels >= 2)
        {
            left[i] = std::tanh(g * (left[i] + roomLeft[i]));
            right[i] = std::tanh(g * (right[i] + roomRight[i]));
        }
        else
        {
            left[i] = std::tanh(g * (left[i] + 0.5f * (roomLeft[i] + roomRight[i])));
        }
    }

    midi.clear(); // nothing goes out
}
