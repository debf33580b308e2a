#include "plugin/TumbaloProcessor.h"

#include "dsp/FactoryKits.h"
#include "dsp/VectorMath.h"
#include "dsp/WarmUp.h"
#include "gui/TumbaloEditor.h"
#include "plugin/OutputStage.h"
#include "plugin/ParameterIds.h"
#include "plugin/ParameterLayout.h"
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

// x = tanh(headroom · gain · x) over a block, the gain ramping as the master volume does (each
// output runs its own copy of the ramp from where it stands). The tanh is drum::saturate, within an
// ulp of the exact value, over the whole block at once.
void softClipBlock(float* samples, int n, juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain)
{
    for (int i = 0; i < n; ++i)
        samples[i] = outputstage::kHeadroom * gain.getNextValue() * samples[i];
    drum::vecmath::saturate(samples, samples, n);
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
    masterGain.setCurrentAndTargetValue(0.0f);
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

juce::AudioProcessorEditor* TumbaloProcessor::createEditor() { return new TumbaloEditor(*this); }

void TumbaloProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    drum::warmUpEngine(static_cast<float>(sampleRate));
    engine.prepare(static_cast<float>(sampleRate));
    room.prepare(sampleRate, roomSizeValue->load());
    lastRoomSize = roomSizeValue->load();

    const int roomSamples = std::max(samplesPerBlock, 1);
    if (roomBuffer.getNumChannels() != 2 || roomBuffer.getNumSamples() != roomSamples)
        roomBuffer.setSize(2, roomSamples);

    masterGain.reset(sampleRate, outputstage::kGainRampSeconds);
    masterGain.setCurrentAndTargetValue(outputstage::gainFactor(gainValue->load()));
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
        engine.pads[pad] = padParameters.record(pad);

    const float roomSize = roomSizeValue->load();
    if (!approximatelyEqual(roomSize, lastRoomSize))
    {
        lastRoomSize = roomSize;
        room.setRoomSize(roomSize);
    }

    const float target = outputstage::gainFactor(gainValue->load());
    if (!approximatelyEqual(target, masterGain.getTargetValue()))
        masterGain.setTargetValue(target);
}

int TumbaloProcessor::ownPairOf(const juce::AudioBuffer<float>& buffer, int pad, std::uint32_t ownOutputs) const
{
    const int bus = 1 + pad;
    if (edition != Edition::multiOutput || (ownOutputs & (1u << pad)) == 0 || getChannelCountOfBus(false, bus) != 2)
        return -1;
    const int channel = getChannelIndexInProcessBlockBuffer(false, bus, 0);
    return channel + 1 < buffer.getNumChannels() ? channel : -1;
}

drum::PadOutputs TumbaloProcessor::routePads(juce::AudioBuffer<float>& buffer, std::uint32_t ownOutputs, float* left,
                                             float* right, float* send) const
{
    auto outputs = drum::PadOutputs::mixed(left, right, send);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if (const int channel = ownPairOf(buffer, pad, ownOutputs); channel >= 0)
        {
            outputs.left[pad] = buffer.getWritePointer(channel);
            outputs.right[pad] = buffer.getWritePointer(channel + 1);
        }
    return outputs;
}

void TumbaloProcessor::finishPadOutputs(juce::AudioBuffer<float>& buffer, std::uint32_t ownOutputs,
                                        std::uint32_t sounded, int n) const
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if (const int channel = ownPairOf(buffer, pad, ownOutputs); channel >= 0 && (sounded & (1u << pad)) != 0)
        {
            softClipBlock(buffer.getWritePointer(channel), n, masterGain);
            softClipBlock(buffer.getWritePointer(channel + 1), n, masterGain);
        }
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
    float* left = buffer.getWritePointer(0);
    float* right = channels >= 2 ? buffer.getWritePointer(1) : roomBuffer.getWritePointer(1);
    float* send = roomBuffer.getWritePointer(0);
    // Read once: the block's pads are mixed and finished on the outputs they were rendered to.
    const std::uint32_t ownOutputs = outputAssignment.ownOutputs();
    const auto outputs = routePads(buffer, ownOutputs, left, right, send);

    // Render up to each event, so every strike starts at its own sample.
    bool voicesRan = engine.isSounding();
    std::uint32_t sounded = 0;
    int rendered = 0;
    const auto renderUpTo = [&](int position) {
        if (position > rendered)
        {
            sounded |= engine.render(outputs.from(rendered), position - rendered);
            rendered = position;
        }
    };
    for (const auto event : midi)
    {
        renderUpTo(juce::jlimit(0, n, event.samplePosition));

        const auto message = event.getMessage();
        if (message.isNoteOn())
        {
            const auto strike = padSelection.strikeFor(message.getNoteNumber());
            if (strike.pad < 0)
                continue;
            const float velocity = static_cast<float>(message.getVelocity()) / 127.0f;
            engine.trigger(strike.pad, velocity, strike.pitchRatio);
            padActivity.recordStrike(strike.pad, velocity);
            voicesRan = true;
        }
        else if (message.isController()
                 && (message.getControllerNumber() == 120 || message.getControllerNumber() == 121))
        {
            engine.allSoundOff(); // all sound off, reset all controllers
        }
    }
    renderUpTo(n);

    // Nothing sounded, the room is empty and nothing glides: every step below would give exactly
    // the zeros the output was cleared to.
    if (!voicesRan && room.isSilent() && !masterGain.isSmoothing())
    {
        room.skip(n);
        midi.clear();
        return;
    }

    if (channels == 1)
        for (int i = 0; i < n; ++i)
            left[i] = 0.5f * (left[i] + right[i]);

    // The room send is mono: both reverb inputs get it, and with no dry level both come back wet.
    roomBuffer.copyFrom(1, 0, roomBuffer, 0, 0, n);
    float* roomLeft = roomBuffer.getWritePointer(0);
    float* roomRight = roomBuffer.getWritePointer(1);
    room.process(roomLeft, roomRight, n);

    if (channels >= 2)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] += roomLeft[i];
            right[i] += roomRight[i];
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            left[i] += 0.5f * (roomLeft[i] + roomRight[i]);
    }

    finishPadOutputs(buffer, ownOutputs, sounded, n);
    softClipBlock(left, n, masterGain);
    if (channels >= 2)
        softClipBlock(right, n, masterGain);
    for (int i = 0; i < n && masterGain.isSmoothing(); ++i)
        masterGain.getNextValue(); // the ramp moves on by the block

    midi.clear(); // nothing goes out
}

void TumbaloProcessor::setCurrentProgram(int index)
{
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

void TumbaloProcessor::setStateInformation(const void* data, int sizeInBytes) { restoreState(data, sizeInBytes); }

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
