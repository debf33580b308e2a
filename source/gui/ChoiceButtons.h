#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A row of joined buttons, one per choice of a choice parameter; the button of the parameter's
// current value is lit. Clicking a button sets the parameter as one complete gesture.
class ChoiceButtons : public juce::Component
{
public:
    ChoiceButtons(const juce::StringArray& labels, const juce::StringArray& tooltips, bool waveSymbols);
    ~ChoiceButtons() override;

    // Follows `parameter` from now on (dropping any earlier one) and shows its value at once.
    void bind(juce::RangedAudioParameter& parameter);

    void resized() override;

    juce::Button& button(int index) { return *buttons[index]; }
    int size() const { return buttons.size(); }

private:
    void showValue(float value);

    juce::OwnedArray<juce::Button> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChoiceButtons)
};
