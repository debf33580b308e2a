/*
 * Builds a row of buttons whose lit state comes from the bound parameter alone. A click writes the
 * button's index to the parameter through the attachment, and the attachment's callback brings the
 * new value to showValue, which relights the row. Until bind is called, clicks do nothing and no
 * button is lit.
 */
#include "gui/ChoiceButtons.h"

#include "dsp/Oscillator.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/SlotEdges.h"

#include <cmath>

namespace
{
// A row button that shows two periods of its oscillator's waveform instead of text; a button past
// the last waveform shows a flat line.
class WaveButton : public juce::TextButton
{
public:
    explicit WaveButton(int waveIndex) : wave(waveIndex) {}

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const bool on = getToggleState();
        const auto background = findColour(on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
        getLookAndFeel().drawButtonBackground(g, *this, background, highlighted, down);

        const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
        // The curve takes the middle 48 % of the width (0.26 + 0.48 + 0.26) and the middle 40 % of
        // the height (0.3 + 0.4 + 0.3).
        const float x0 = 0.26f * w, y0 = 0.3f * h;
        const float sw = std::max(0.0f, w - 0.52f * w), sh = std::max(0.0f, h - 0.6f * h);
        const float cy = y0 + sh / 2.0f;

        juce::Path path;
        // 49 points span two periods at 24 steps each: i = 12 gives t = 0.25 and a phase of 0.5.
        for (int i = 0; i <= 48; ++i)
        {
            const float t = static_cast<float>(i) / 48.0f;
            // An increment of 0 draws the plain shape, without the band-limiting corrections.
            const float level = drum::oscillator(static_cast<drum::Wave>(wave), drum::frac(2.0f * t), 0.0f);
            // Screen y grows downwards, so the level is subtracted: a level of 1 lands on y0, the
            // top of the curve's area.
            const juce::Point<float> point(x0 + t * sw, cy - level * sh / 2.0f);
            if (i == 0)
                path.startNewSubPath(point);
            else
                path.lineTo(point);
        }
        g.setColour(on ? orvani::palette::white : orvani::palette::paleBlue);
        g.strokePath(path, juce::PathStrokeType(1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

private:
    int wave;
};
} // namespace

ChoiceButtons::ChoiceButtons(const juce::StringArray& labels, const juce::StringArray& tooltips, bool waveSymbols)
{
    const int n = labels.size();
    for (int i = 0; i < n; ++i)
    {
        juce::Button* button = waveSymbols ? static_cast<juce::Button*>(new WaveButton(i))
                                           : new juce::TextButton(labels[i]);
        // A tooltip list shorter than the labels is allowed; the remaining buttons show their
        // label as tooltip.
        button->setTooltip(i < tooltips.size() ? tooltips[i] : labels[i]);
        // Of three buttons the first joins on the right, the second on both sides, the third on
        // the left; a single button joins nowhere.
        int edges = 0;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i < n - 1)
            edges |= juce::Button::ConnectedOnRight;
        button->setConnectedEdges(edges);
        // Which button is lit follows the parameter alone: no radio group, no toggling on click.
        button->onClick = [this, i] {
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture(static_cast<float>(i));
        };
        addAndMakeVisible(buttons.add(button));
    }
}

ChoiceButtons::~ChoiceButtons()
{
    attachment.reset(); // before the buttons, so no parameter callback reaches a button that is gone
}

void ChoiceButtons::bind(juce::RangedAudioParameter& parameter)
{
    // Dropped before the new one is made, so two attachments never drive the row at the same time.
    attachment.reset();
    attachment = std::make_unique<juce::ParameterAttachment>(parameter, [this](float value) { showValue(value); });
    attachment->sendInitialUpdate();
}

void ChoiceButtons::showValue(float value)
{
    // The value arrives in the parameter's own range, not 0 to 1: 1.98 rounds to 2 and lights the
    // third button. A value beyond the last index lights none. Setting the state without
    // notification keeps it from counting as a click, which would write back to the parameter.
    const auto lit = static_cast<int>(std::lround(value));
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState(lit == i, juce::dontSendNotification);
}

void ChoiceButtons::resized()
{
    const int n = buttons.size();
    // The lower limit of 1 avoids a division by zero in an empty row. Each button's right edge is
    // computed exactly as its neighbour's left edge, so rounding leaves no gap or overlap.
    const float slot = static_cast<float>(getWidth()) / static_cast<float>(std::max(1, n));
    for (int i = 0; i < n; ++i)
        buttons[i]->setBounds(slotEdge(i, slot), 0, slotEdge(i + 1, slot) - slotEdge(i, slot), getHeight());
}
