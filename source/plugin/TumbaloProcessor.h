#pragma once

#include "dsp/Engine.h"
#include "dsp/PadParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The plug-in: owns the parameters, the drum engine, the shared room and the keyboard state the
// editor plays into. The audio thread alone touches the engine, reverb, room buffer and gain
// smoother; parameters, hit counters and the keyboard state are what the threads share.
class TumbaloProcessor : public juce::AudioProcessor
{
public:
    TumbaloProcessor();
    ~TumbaloProcessor() override = default;

    const juce::String getName() const override;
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
    void setCurrentProgram(int index) override { loadKit(index); }
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    static juce::String padParamId(int pad, drum::PadParam param);

    // Copies every parameter into the engine, the reverb and the gain target. Audio thread only.
    void updateParameters();
    // A pad's parameters as a record (choices rounded and clamped), and the selected pad (0..11):
    // what the engine gets, for anyone who reads the parameters.
    drum::PadParams padRecord(int pad) const;
    int selectedPad() const;

    // Writes a factory kit (clamped to 0..4) into all twelve pads and remembers it as "kit".
    void loadKit(int kit);
    int getCurrentKit() const;
    // Writes a record into a pad's 28 parameters, each as a host gesture of its own.
    void applyPad(int pad, const drum::PadParams& params);
    juce::RangedAudioParameter* padParameter(int pad, drum::PadParam param) const;

    // What the audio thread owns, for inspection while no block runs.
    const drum::Engine& getEngine() const noexcept { return engine; }
    juce::Reverb::Parameters getRoomSettings() const { return reverb.getParameters(); }

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    // Per pad: strikes so far (wrapping) and the velocity of the last one. The audio thread stores
    // the velocity first, so a reader who sees a new count reads that strike's velocity or a later one.
    std::atomic<int> padHits[drum::kNumPads] {};
    std::atomic<float> padVelocity[drum::kNumPads] {};

private:
    drum::Engine engine;
    juce::Reverb reverb;
    juce::AudioBuffer<float> roomBuffer;
    float lastRoomSize = -1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> masterGain;

public:
    juce::Random random; // for the editor's randomizer, on the message thread

    // Raw parameter values in their own units, cached once: the audio thread never looks up by ID.
    std::atomic<float>* padValues[drum::kNumPads][drum::kNumPadParams] {};
    std::atomic<float>* selectedPadValue = nullptr;
    std::atomic<float>* roomSizeValue = nullptr;
    std::atomic<float>* gainValue = nullptr;

private:
    static float gainFactor(float decibels); // 0 at -100 dB and below
    void keepParametersTheBlockLeavesOut(juce::ValueTree& tree) const;
    void renderSegment(float* left, float* right, float* room, int from, int to);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TumbaloProcessor)
};
