#pragma once

#include "dsp/PadParams.h"
#include "gui/ChoiceButtons.h"
#include "gui/DrumKeyboard.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/PadButton.h"
#include "gui/SoundDisplay.h"
#include "plugin/TumbaloProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <memory>
#include <vector>

// The plug-in's editor: every control of the interface, bound to the selected pad, kept in step
// with the processor by a 30 Hz poll. It paints nothing itself; Content does, at the design size.
class TumbaloEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kDesignWidth = 1100;
    static constexpr int kDesignHeight = 800;

    explicit TumbaloEditor(TumbaloProcessor& processor);
    ~TumbaloEditor() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;

    // Binds the knobs and choice rows to pad `pad` (0..11).
    void showPad(int pad);

    struct Knob
    {
        drum::PadParam param;
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    struct Panel
    {
        juce::Rectangle<int> bounds;
        juce::String title;
        juce::Colour colour;
    };

    class Content : public juce::Component
    {
    public:
        Content();
        void paint(juce::Graphics&) override;

        std::unique_ptr<juce::Drawable> badge;
        std::vector<Panel> panels;
    };

#if defined(__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wshadow-field"
#endif
    TumbaloProcessor& processor; // the base's processor, with its own type
#if defined(__clang__)
 #pragma clang diagnostic pop
#endif
    OrvaniLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    Content content;
    juce::HyperlinkButton websiteButton;
    juce::Label kitCaption, roomCaption, gainCaption, hintLabel, groupCaption;
    juce::ComboBox kitBox;
    juce::Slider roomSlider, gainSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> roomAttachment, gainAttachment;
    juce::OwnedArray<PadButton> pads;
    SoundDisplay soundDisplay;
    ChoiceButtons wave1Buttons, wave2Buttons, noiseTypeButtons, filterTypeButtons, groupButtons;
    juce::TextButton diceButton, resetButton;
    std::vector<std::unique_ptr<Knob>> knobs;
    DrumKeyboard keyboard;
    int currentPad = -1;
    int lastPadHits[drum::kNumPads] {};

private:
    void addCaption(juce::Label& label, const juce::String& text);
    void addKnob(drum::PadParam param, const juce::String& name, const juce::String& help);
    void layoutPanel(int index, juce::Rectangle<int> bounds, juce::Component* header,
                     std::initializer_list<drum::PadParam> params);
    void kitChosen();
    int selectedPad() const;
    void randomizePad();
    void resetPad();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TumbaloEditor)
};
