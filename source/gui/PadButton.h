#pragma once

#include "gui/FadingLight.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PadSelection;

// One cell of the pad grid: name, note and colour of its pad, a glow while the pad sounds. A click
// selects the pad and strikes it, louder the higher up the click lands.
class PadButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    PadButton(PadSelection& selection, juce::MidiKeyboardState& keyboard, int padIndex);

    void setSelected(bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    // Lights the glow for a strike at this velocity (0..1); fade() takes it down one editor tick at a time.
    void showStrike(float velocity);
    void fade();
    float glowLevel() const noexcept { return glow.level; }

    // A line under the name, such as where the pad plays; empty for none.
    void setMark(const juce::String& text);
    const juce::String& getMark() const noexcept { return mark; }

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // A right-click (after selecting the pad): the editor's pad menu.
    std::function<void()> onMenuRequested;

    // Velocity of a press at height y in a cell of height h: 1 at the top, 0.35 at the bottom.
    static float velocityAt(int y, int height);

private:
    PadSelection& selection;
    juce::MidiKeyboardState& keyboard;
    const int padIndex;
    bool selected = false;
    FadingLight glow;
    juce::String mark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PadButton)
};
