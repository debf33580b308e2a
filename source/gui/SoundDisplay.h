#pragma once

#include "dsp/PadParams.h"
#include "gui/FadingLight.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preview above the knobs: the strike of the shown pad rendered offline whenever the pad or
// its settings change, reduced to columns and drawn as envelope, pitch of oscillator 1, length
// and peak. The frame flashes in the pad's colour on a strike.
class SoundDisplay : public juce::Component
{
public:
    static constexpr int kColumns = 520;
    static constexpr float kSampleRate = 32000.0f;
    static constexpr long kMaxSamples = 96000;       // 3 s
    static constexpr std::uint32_t kSeed = 0x51f15e; // equal settings, equal picture

    SoundDisplay();

    // Shows pad `pad` with these settings; renders again only when either differs from what is shown.
    void show(int pad, const drum::PadParams& params, const juce::String& kitName);

    // Lights the frame up at once; fade() takes it down one editor tick at a time.
    void flashStrike();
    void fade();

    void paint(juce::Graphics&) override;

    // What is shown: per column the lowest and highest sample and the last frequency of oscillator 1.
    struct Picture
    {
        std::vector<float> lows, highs, osc1Hz;
        float lengthSeconds = 0.0f;
        float peak = 0.0f;
    };
    const Picture& picture() const noexcept { return shown; }
    int shownPad() const noexcept { return pad; }
    float flashLevel() const noexcept { return flash.level; }
    int renderCount() const noexcept { return renders; }

private:
    void render();

    int pad = -1;
    drum::PadParams params;
    juce::String kit;
    Picture shown;
    FadingLight flash;
    int renders = 0;
    std::vector<float> samples, frequencies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SoundDisplay)
};

// "250 ms" below a second, else seconds with two decimals and a decimal comma: "1,50 s".
juce::String timeLabel(float seconds);
