/*
 * Draws one pad cell and turns mouse presses into notes. A press selects the pad and then sends a
 * note to the shared keyboard state; the glow is not lit here but by whoever calls showStrike(),
 * and fade() has to be called regularly to take it down. The setters repaint only on a change.
 * Painting goes from the background through the selection, glow and hover layers to the outline
 * and text, so text stays readable on top.
 */
#include "gui/PadButton.h"

#include "gui/OrvaniLookAndFeel.h"
#include "kit/PadCatalogue.h"
#include "model/MidiNoteMap.h"
#include "model/PadSelection.h"

namespace
{
constexpr float kCorner = 10.0f;
constexpr float kGlowDecay = 0.84f; // per editor tick

// Clamps before the cast to eight bits, where a value above 1 would otherwise wrap round to a
// faint colour. 0.75 becomes 191.
juce::Colour withAlpha(juce::Colour colour, float alpha)
{
    return colour.withAlpha(static_cast<juce::uint8>(juce::roundToInt(juce::jlimit(0.0f, 1.0f, alpha) * 255.0f)));
}
} // namespace

PadButton::PadButton(PadSelection& padSelection, juce::MidiKeyboardState& keyboardState, int pad)
    : selection(padSelection), keyboard(keyboardState), padIndex(pad)
{
    // paint() looks at isMouseOver(), so entering and leaving the cell must trigger a repaint.
    setRepaintsOnMouseActivity(true);
    setTooltip(juce::String::fromUTF8("Klick wählt das Pad und schlägt es an – oben laut, unten leise"));
}

void PadButton::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void PadButton::setMark(const juce::String& text)
{
    if (mark == text)
        return;
    mark = text;
    repaint();
}

void PadButton::showStrike(float velocity)
{
    // The floor keeps soft strikes visible: velocity 0 lights 0.45, 0.5 lights 0.725 and 1 lights
    // 1. The level is replaced, not added to, so a soft strike after a loud one can lower it.
    glow.level = 0.45f + 0.55f * velocity;
    repaint();
}

void PadButton::fade()
{
    if (glow.fade(kGlowDecay))
        repaint();
}

void PadButton::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // Inset by 1 px because an outline is centred on its edge: the 2 px outline of a selected pad
    // reaches 1 px outwards and would be cut off otherwise.
    const juce::Rectangle<float> r(1.0f, 1.0f, std::max(0.0f, w - 2.0f), std::max(0.0f, h - 2.0f));
    const juce::Colour colour = orvani::padColour(padIndex);

    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff2b4d7d), 0.0f, 1.0f, orvani::palette::navy, 0.0f, h - 1.0f, false));
    g.fillRoundedRectangle(r, kCorner);

    if (selected)
    {
        g.setColour(juce::Colour(0x382aa7ff));
        g.fillRoundedRectangle(r, kCorner);
    }
    if (glow.level > 0.0f)
    {
        // A radial gradient, strongest in the centre. At full glow the alpha falls from 191 there
        // to 31 at the corner.
        g.setGradientFill(juce::ColourGradient(withAlpha(colour, 0.75f * glow.level), r.getCentre(),
                                               withAlpha(colour, 0.12f * glow.level), r.getTopLeft(), true));
        g.fillRoundedRectangle(r, kCorner);
    }
    if (isMouseOver() && !selected)
    {
        g.setColour(juce::Colour(0x0dffffff));
        g.fillRoundedRectangle(r, kCorner);
    }

    g.setColour(colour);
    g.fillRoundedRectangle(11.0f, 7.0f, std::max(0.0f, w - 22.0f), 4.0f, 2.0f);

    g.setColour(selected ? orvani::palette::brightBlue
                         : orvani::palette::midBlue.withAlpha(static_cast<juce::uint8>(0xcc)));
    g.drawRoundedRectangle(r, kCorner, selected ? 2.0f : 1.0f);

    const auto& pad = drum::kPads[padIndex];
    g.setColour(orvani::palette::white);
    g.setFont(orvani::font(13.0f, juce::Font::bold));
    g.drawFittedText(juce::String::fromUTF8(pad.name), 4, 18, std::max(0, getWidth() - 8), 36,
                     juce::Justification::centred, 2, 0.8f);

    if (mark.isNotEmpty())
    {
        // Between a two-line name and the note line.
        g.setColour(colour);
        g.setFont(orvani::font(9.5f, juce::Font::plain));
        g.drawFittedText(mark, 2, 51, std::max(0, getWidth() - 4), 12, juce::Justification::centred, 1, 0.8f);
    }

    g.setColour(orvani::palette::greyBlue);
    g.setFont(orvani::font(11.0f, juce::Font::plain));
    // Placed from the bottom edge, while name and mark are placed from the top. The mark ends at y
    // = 63 and this line starts at h - 26, so a cell needs at least 89 px of height to keep them
    // apart.
    g.drawText(orvani::noteName(pad.note) + juce::String::fromUTF8(" · ") + juce::String(pad.note),
               juce::Rectangle<float>(0.0f, h - 26.0f, w, 18.0f), juce::Justification::centred, true);
}

float PadButton::velocityAt(int y, int height)
{
    // In a cell 100 px high, y = 50 gives 0.675. The clamp holds positions outside the cell to the
    // end values, and a height of 0 counts as 1 to avoid dividing by zero.
    return 1.0f - 0.65f * juce::jlimit(0.0f, 1.0f, static_cast<float>(y) / static_cast<float>(std::max(1, height)));
}

void PadButton::mouseDown(const juce::MouseEvent& event)
{
    // Selecting comes first for both buttons, so the menu opens with its pad already selected.
    selection.select(padIndex);
    if (event.mods.isPopupMenu())
    {
        if (onMenuRequested)
            onMenuRequested();
        return;
    }
    const int y = event.getPosition().y; // whole pixels, 0 at the top edge
    keyboard.noteOn(notemap::kDrumChannel, drum::kPads[padIndex].note, velocityAt(y, getHeight()));
}

void PadButton::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return; // the press opened the menu and struck nothing
    // The framework sends the release to the component that was pressed, even when the mouse has
    // left it, so the note started in mouseDown() is ended.
    keyboard.noteOff(notemap::kDrumChannel, drum::kPads[padIndex].note, 0.0f);
}
