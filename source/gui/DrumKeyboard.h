#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class PadSelection;

// The on-screen keyboard: pad keys carry their pad's colour, the chromatic range the selected
// pad's, keys that play nothing are dimmed, and only the C keys are labelled.
class DrumKeyboard : public juce::MidiKeyboardComponent
{
public:
    DrumKeyboard(juce::MidiKeyboardState& keyboardState, const PadSelection& selection);
    ~DrumKeyboard() override = default;

    enum class KeyClass
    {
        pad,
        chromatic,
        idle
    };
    static KeyClass classOf(int note);

    // The strip colour of a pad or chromatic key; transparent for an idle key.
    juce::Colour stripColour(int note) const;

    void drawWhiteNote(int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                       juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote(int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                       juce::Colour noteFillColour) override;
    juce::String getWhiteNoteText(int note) override;

private:
    const PadSelection& selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrumKeyboard)
};
