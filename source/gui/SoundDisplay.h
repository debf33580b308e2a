#pragma once

#include "gui/FadingLight.h"
#include "kit/PadParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preview above the knobs: the strike of the shown pad rendered offline whenever the pad or
// its settings change, reduced to columns and drawn as envelope, pitch of oscillator 1, length
// and peak. Where the pad's velocity settings bend a softer strike, a soft strike is drawn over
// the full one in a dimmer colour. The frame flashes in the pad's colour on a strike.
class SoundDisplay : public juce::Component
{
public:
    static constexpr int kColumns = 520;
    static constexpr float kSampleRate = 32000.0f;
    static constexpr long kMaxSamples = 96000;       // 3 s
    static constexpr std::uint32_t kSeed = 0x51f15e; // equal settings, equal picture
    // The soft strike: quiet enough that the velocity settings show clearly, loud enough to read.
    static constexpr int kSoftVelocityMidi = 40;
    static constexpr float kSoftVelocity = static_cast<float>(kSoftVelocityMidi) / 127.0f;

    SoundDisplay();

    // Shows pad `pad` with these settings; renders again only when either differs from what is shown.
    void show(int pad, const drum::PadParams& params, const juce::String& kitName);

    // Lights the frame up at once; fade() takes it down one editor tick at a time.
    void flashStrike();
    void fade();

    void paint(juce::Graphics&) override;

    // What is shown: per column the lowest and highest sample and the last frequency of oscillator 1,
    // of the strike at full velocity and, where shown, of the soft one; the columns of both span
    // the longer of the two.
    struct Picture
    {
        std::vector<float> lows, highs, osc1Hz;
        std::vector<float> softLows, softHighs, softOsc1Hz; // empty while velocity changes the level alone
        float lengthSeconds = 0.0f;                         // of the full strike
        float spanSeconds = 0.0f;                           // of the columns
        float peak = 0.0f;
        float softPeak = 0.0f;
        bool hasSoftStrike() const noexcept { return !softHighs.empty(); }
    };
    const Picture& picture() const noexcept { return shown; }
    int shownPad() const noexcept { return pad; }
    float flashLevel() const noexcept { return flash.level; }
    int renderCount() const noexcept { return renders; }

private:
    void render();
    // One strike of the shown settings at `velocity`: its mono samples and oscillator 1's frequency.
    void renderStrike(float velocity, std::vector<float>& strikeSamples, std::vector<float>& strikeFrequencies) const;

    int pad = -1;
    drum::PadParams params;
    juce::String kit;
    Picture shown;
    FadingLight flash;
    int renders = 0;
    std::vector<float> samples, frequencies, softSamples, softFrequencies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SoundDisplay)
};

// "250 ms" below a second, else seconds with two decimals and a decimal comma: "1,50 s".
juce::String timeLabel(float seconds);
