#pragma once

#include "dsp/Instrument.h"
#include "kit/PadCatalogue.h"
#include "model/EditHistory.h"
#include "model/KitOrigin.h"
#include "model/PadActivity.h"
#include "model/PadOutputAssignment.h"
#include "model/PadParameters.h"
#include "model/PadSelection.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The stereo plug-in, or the one that also gives each pad a stereo output of its own.
enum class Edition
{
    stereo,
    multiOutput
};

// The plug-in: owns the parameters, the instrument and the keyboard state the editor plays into.
// It translates the host's buffers, MIDI and parameters for the instrument, which renders all of
// the sound. The audio thread alone touches the instrument; parameters, pad activity and the
// keyboard state are what the threads share.
class TumbaloProcessor : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    explicit TumbaloProcessor(Edition edition = Edition::stereo);
    ~TumbaloProcessor() override;

    const juce::String getName() const override;
    Edition getEdition() const noexcept { return edition; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    double getTailLengthSeconds() const override { return 3.0; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    juce::AudioProcessorEditor* createEditor() override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Factory kits as the host's programs.
    int getNumPrograms() override { return drum::kNumKits; }
    int getCurrentProgram() override { return getCurrentKit(); }
    // A program change from the host: its steps no longer describe the sound, so undo forgets them.
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // As setStateInformation; false if the block was refused and nothing changed.
    bool restoreState(const void* data, int sizeInBytes);

    // Writes a factory kit (clamped to 0..4) into all twelve pads and remembers it as "kit".
    void loadKit(int kit);
    int getCurrentKit() const;

    // Writes a user kit into all twelve pads as host gestures and remembers its name; the host's
    // program stays the factory kit loaded last.
    void loadUserKit(const juce::String& name, const std::array<drum::PadParams, drum::kNumPads>& pads);
    // The pads now are the user kit `name`, just saved.
    void kitSavedAs(const juce::String& name);
    // The name of the kit the pads came from, factory or user.
    juce::String getKitName() const;
    // Where the pads came from, and each pad as its kit brings it (what "Zurücksetzen" goes back to).
    KitOrigin& getKitOrigin() noexcept { return kitOrigin; }
    const KitOrigin& getKitOrigin() const noexcept { return kitOrigin; }

    // What the editor works with, on the message thread.
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    PadParameters& getPadParameters() noexcept { return padParameters; }
    const PadParameters& getPadParameters() const noexcept { return padParameters; }
    PadSelection& getPadSelection() noexcept { return padSelection; }
    const PadActivity& getPadActivity() const noexcept { return padActivity; }
    EditHistory& getEditHistory() noexcept { return editHistory; }
    // Which pads play on their own output; only the multi-output edition has any to play on.
    PadOutputAssignment& getOutputAssignment() noexcept { return outputAssignment; }
    const PadOutputAssignment& getOutputAssignment() const noexcept { return outputAssignment; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    // Copies every parameter into the engine, the room and the gain target. Audio thread only;
    // processBlock does it first whenever some parameter has changed since the last time.
    void updateParameters();

    // What the audio thread owns, for inspection while no block runs.
    const drum::Engine& getEngine() const noexcept { return instrument.getEngine(); }
    drum::RoomSettings getRoomSettings() const { return instrument.getRoomSettings(); }

private:
    // Counts value changes of every parameter, from whichever thread makes them.
    void parameterValueChanged(int, float) override { parameterChanges.fetch_add(1, std::memory_order_release); }
    void parameterGestureChanged(int, bool) override {}

    // The main output; the multi-output edition adds a stereo output per pad, named after it, which
    // a host may switch off.
    static BusesProperties busesFor(Edition edition);
    // The first channel of the pad's own output in the buffer (bus 1 + pad), or -1 where the edition
    // has none, the pad is not assigned to it (`ownOutputs`, one bit per pad) or the host has
    // switched it off.
    int ownPairOf(const juce::AudioBuffer<float>& buffer, int pad, std::uint32_t ownOutputs) const;
    // The main output, and each pad's own pair where it has one (otherwise it plays on the main).
    drum::InstrumentOutputs outputsIn(juce::AudioBuffer<float>& buffer, std::uint32_t ownOutputs) const;
    // Tells an LV2 host every parameter's value (other formats ask the plug-in themselves).
    void announceValuesToLv2Host();

    const Edition edition;
    juce::AudioProcessorValueTreeState parameters;
    PadParameters padParameters;
    PadSelection padSelection;
    KitOrigin kitOrigin;
    PadOutputAssignment outputAssignment;
    EditHistory editHistory;
    PadActivity padActivity;
    juce::MidiKeyboardState keyboardState;

    // Raw values of the shared settings, cached once: the audio thread never looks up by ID.
    std::atomic<float>* roomSizeValue = nullptr;
    std::atomic<float>* gainValue = nullptr;

    // Changes counted, and the count the engine's records were last copied at.
    std::atomic<std::uint32_t> parameterChanges { 0 };
    std::uint32_t parametersSyncedAt = 0;

    drum::Instrument instrument;
    float lastRoomSize = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TumbaloProcessor)
};
