#include "plugin/TumbaloProcessor.h"

#include "dsp/OutputStage.h"
#include "dsp/WarmUp.h"
#include "kit/FactoryKits.h"
#include "model/ParameterIds.h"
#include "model/ParameterLayout.h"
#include "plugin/StateBlock.h"

#include <cmath>

namespace
{
const juce::Identifier kKitProperty(ids::kitProperty);

// Equal, or apart by no more than float rounding; exact equality for infinities and NaN.
bool approximatelyEqual(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    const float difference = std::fabs(a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max(std::fabs(a), std::fabs(b));
}
} // namespace

juce::AudioProcessor::BusesProperties TumbaloProcessor::busesFor(Edition edition)
{
    auto buses = BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
    if (edition == Edition::multiOutput)
        for (const auto& pad : drum::kPads)
            buses = buses.withOutput(juce::String::fromUTF8(pad.name), juce::AudioChannelSet::stereo(), true);
    return buses;
}

TumbaloProcessor::TumbaloProcessor(Edition editionToBuild)
    : AudioProcessor(busesFor(editionToBuild)),
      edition(editionToBuild),
      parameters(*this, nullptr, ids::stateType, createParameterLayout()),
      padParameters(parameters),
      padSelection(parameters),
      kitOrigin(parameters, padParameters),
      outputAssignment(editionToBuild == Edition::multiOutput),
      editHistory(
          *this, [this](int index) { return editName(*getParameters()[index]); }, kitOrigin, outputAssignment),
      roomSizeValue(parameters.getRawParameterValue(ids::roomSize)),
      gainValue(parameters.getRawParameterValue(ids::gain))
{
    parameters.state.setProperty(kKitProperty, 0, nullptr);
    for (auto* parameter : getParameters())
        parameter->addListener(this);
}

TumbaloProcessor::~TumbaloProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener(this);
}

const juce::String TumbaloProcessor::getName() const
{
    return edition == Edition::multiOutput ? "Tumbalo Oase Multi" : "Tumbalo Oase";
}

bool TumbaloProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    for (int bus = 1; bus < layouts.outputBuses.size(); ++bus)
    {
        const auto padOutput = layouts.getChannelSet(false, bus);
        if (!padOutput.isDisabled() && padOutput != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void TumbaloProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    drum::warmUpEngine(static_cast<float>(sampleRate));
    lastRoomSize = roomSizeValue->load();
    instrument.prepare(sampleRate, samplesPerBlock, lastRoomSize, drum::outputstage::gainFactor(gainValue->load()));
    keyboardState.reset();
    updateParameters();
    announceValuesToLv2Host(); // the LV2 wrapper prepares once, on instantiation
}

void TumbaloProcessor::announceValuesToLv2Host()
{
    // An LV2 host learns values only from the plug-in's messages, and the framework's wrapper sends
    // one when told a value changed: so all are told whenever the host cannot know them.
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

void TumbaloProcessor::updateParameters()
{
    parametersSyncedAt = parameterChanges.load(std::memory_order_acquire); // changes after this sync again
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        instrument.getEngine().pads[pad] = padParameters.record(pad);

    const float roomSize = roomSizeValue->load();
    if (!approximatelyEqual(roomSize, lastRoomSize))
    {
        lastRoomSize = roomSize;
        instrument.setRoomSize(roomSize);
    }

    const float target = drum::outputstage::gainFactor(gainValue->load());
    if (!approximatelyEqual(target, instrument.getGainTarget()))
        instrument.setGain(target);
}

int TumbaloProcessor::ownPairOf(const juce::AudioBuffer<float>& buffer, int pad, std::uint32_t ownOutputs) const
{
    const int bus = 1 + pad;
    if (edition != Edition::multiOutput || (ownOutputs & (1u << pad)) == 0 || getChannelCountOfBus(false, bus) != 2)
        return -1;
    const int channel = getChannelIndexInProcessBlockBuffer(false, bus, 0);
    return channel + 1 < buffer.getNumChannels() ? channel : -1;
}

drum::InstrumentOutputs TumbaloProcessor::outputsIn(juce::AudioBuffer<float>& buffer, std::uint32_t ownOutputs) const
{
    drum::InstrumentOutputs outputs;
    outputs.left = buffer.getWritePointer(0);
    outputs.right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer(1) : nullptr;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if (const int channel = ownPairOf(buffer, pad, ownOutputs); channel >= 0)
        {
            outputs.padLeft[pad] = buffer.getWritePointer(channel);
            outputs.padRight[pad] = buffer.getWritePointer(channel + 1);
        }
    return outputs;
}

void TumbaloProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    if (parameterChanges.load(std::memory_order_acquire) != parametersSyncedAt)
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
    // Read once: the block's pads are rendered and finished on the same outputs.
    const auto outputs = outputsIn(buffer, outputAssignment.ownOutputs());
    // The instrument writes its outputs; the host's other channels (pad outputs of pads on the main
    // output) stay silent.
    for (int channel = 0; channel < channels; ++channel)
    {
        const float* samples = buffer.getReadPointer(channel);
        bool written = samples == outputs.left || samples == outputs.right;
        for (int pad = 0; pad < drum::kNumPads && !written; ++pad)
            written = samples == outputs.padLeft[pad] || samples == outputs.padRight[pad];
        if (!written)
            buffer.clear(channel, 0, n);
    }

    instrument.beginBlock(outputs, n);
    for (const auto event : midi)
    {
        const int position = event.samplePosition;
        instrument.renderUpTo(position); // every event ends a piece of the render, whatever it does
        const auto message = event.getMessage();
        if (message.isNoteOn())
        {
            const auto strike = padSelection.strikeFor(message.getNoteNumber());
            if (strike.pad < 0)
                continue;
            const float velocity = static_cast<float>(message.getVelocity()) / 127.0f;
            instrument.strike(position, strike.pad, velocity, strike.pitchRatio);
            padActivity.recordStrike(strike.pad, velocity);
        }
        else if (message.isController()
                 && (message.getControllerNumber() == 120 || message.getControllerNumber() == 121))
        {
            instrument.allSoundOff(position); // all sound off, reset all controllers
        }
    }
    instrument.finishBlock();

    midi.clear(); // nothing goes out
}

void TumbaloProcessor::setCurrentProgram(int index)
{
    // Hosts switch programs from their own threads, while the framework's message thread writes
    // parameter values into the same state tree: the tree is changed with that thread held.
    const juce::MessageManagerLock messageThreadHeld;
    loadKit(index);
    editHistory.forget();
    announceValuesToLv2Host();
}

void TumbaloProcessor::loadKit(int kit)
{
    const int k = juce::jlimit(0, drum::kNumKits - 1, kit);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        padParameters.apply(pad, drum::factoryPad(k, pad));
    parameters.state.setProperty(kKitProperty, k, nullptr);
    kitOrigin.loaded({});
}

void TumbaloProcessor::loadUserKit(const juce::String& name, const std::array<drum::PadParams, drum::kNumPads>& pads)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        padParameters.apply(pad, pads[static_cast<std::size_t>(pad)]);
    kitOrigin.loaded(name.isNotEmpty() ? name : juce::String::fromUTF8("Ohne Namen"));
}

void TumbaloProcessor::kitSavedAs(const juce::String& name) { kitOrigin.loaded(name); }

juce::String TumbaloProcessor::getKitName() const
{
    const auto userKit = kitOrigin.userKitName();
    return userKit.isNotEmpty() ? userKit : juce::String::fromUTF8(drum::kKitNames[getCurrentKit()]);
}

int TumbaloProcessor::getCurrentKit() const
{
    const int kit = parameters.state.getProperty(kKitProperty, 0);
    return juce::jlimit(0, drum::kNumKits - 1, kit);
}

const juce::String TumbaloProcessor::getProgramName(int index)
{
    if (index < 0 || index >= drum::kNumKits)
        return {};
    return juce::String::fromUTF8(drum::kKitNames[index]);
}

void TumbaloProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    kitOrigin.describe(state);
    outputAssignment.describe(state);
    stateblock::write(state, destData);
}

void TumbaloProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const juce::MessageManagerLock messageThreadHeld; // as for programs: the host's thread, our tree
    restoreState(data, sizeInBytes);
}

bool TumbaloProcessor::restoreState(const void* data, int sizeInBytes)
{
    if (!stateblock::read(parameters, data, sizeInBytes))
        return false;
    kitOrigin.restored();
    outputAssignment.restored(parameters.state);
    editHistory.forget();
    announceValuesToLv2Host();
    return true;
}
