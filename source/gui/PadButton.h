#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TumbaloProcessor;

// One cell of the pad grid: name, note and colour of its pad, a glow while the pad sounds. A click
// selects the pad and strikes it, louder the higher up the click lands.
class PadButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    PadButton(TumbaloProcessor& processor, int padIndex);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Velocity of a press at height y in a cell of height h: 1 at the top, 0.35 at the bottom.
    static float velocityAt(int y, int height);

    TumbaloProcessor& processor;
    const int padIndex;
    bool selected = false;
    float level = 0.0f; // the activity glow, 0..1

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PadButton)
};
