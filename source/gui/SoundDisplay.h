#pragma once

#include "dsp/PadParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class TumbaloProcessor;

// The preview above the knobs: renders the selected pad offline whenever it or its settings
// change, and draws the envelope, the pitch of oscillator 1, length and peak. Flashes on a strike.
class SoundDisplay : public juce::Component
{
public:
    static constexpr int kColumns = 520;
    static constexpr double kSampleRate = 32000.0;
    static constexpr int kMaxSamples = 96000; // 3 s
    static constexpr std::uint32_t kSeed = 0x51f15e; // equal settings, equal picture

    explicit SoundDisplay(TumbaloProcessor& processor);

    // Re-renders when the selected pad or one of its settings changed; cheap otherwise.
    void refresh();
    void paint(juce::Graphics&) override;

    TumbaloProcessor* processor;
    int shownPad = -1;
    drum::PadParams shownParams;
    std::vector<float> lows, highs, osc1Hz;
    float lengthSeconds = 0.0f;
    float peak = 0.0f;
    float flash = 0.0f;
    int renderCount = 0; // how many renders refresh has made

private:
    void render();

    std::vector<float> samples, frequencies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SoundDisplay)
};

// "250 ms" below a second, else seconds with two decimals and a decimal comma: "1,50 s".
juce::String timeLabel(float seconds);
