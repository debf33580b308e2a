/*
 * Paints a MIDI keyboard whose keys show what they trigger. Both draw methods ask classOf whether
 * a key plays anything, which decides its base fill, and stripColour for the coloured strip at its
 * lower end. Both answers come from notemap::targetOf, so the drawing follows the note map without
 * a table of its own. The selected pad is read while painting, so a new selection shows with the
 * next repaint.
 */
#include "gui/DrumKeyboard.h"

#include "gui/OrvaniLookAndFeel.h"
#include "kit/PadCatalogue.h"
#include "model/MidiNoteMap.h"
#include "model/PadSelection.h"

namespace
{
const juce::Colour kIdleWhite { 0xffaab4c4 };
const juce::Colour kIdleBlack { 0xff3b4658 };
const juce::Colour kPressed = orvani::palette::orange;
constexpr juce::uint8 kAliasAlpha = 115; // 0.45
// 0x59 is 89 of 255, about 0.35, so chromatic keys look fainter than alias keys at 0.45.
constexpr juce::uint8 kChromaticAlpha = 0x59;
} // namespace

DrumKeyboard::DrumKeyboard(juce::MidiKeyboardState& keyboardState, const PadSelection& padSelection)
    : juce::MidiKeyboardComponent(keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      selection(padSelection)
{
}

DrumKeyboard::KeyClass DrumKeyboard::classOf(int note)
{
    const int pad = notemap::targetOf(note).pad;
    // Tested before the sign, so the special value counts as chromatic whatever number it has.
    if (pad == notemap::kSelectedPad)
        return KeyClass::chromatic;
    return pad >= 0 ? KeyClass::pad : KeyClass::idle;
}

juce::Colour DrumKeyboard::stripColour(int note) const
{
    const int pad = notemap::targetOf(note).pad;
    // Within the chromatic range one note, kOwnPitchNote, stands out in yellow whichever pad is
    // selected; the others take the selected pad's colour, faded.
    if (pad == notemap::kSelectedPad)
        return note == notemap::kOwnPitchNote ? orvani::palette::yellow
                                              : orvani::padColour(selection.current()).withAlpha(kChromaticAlpha);
    if (pad < 0)
        return juce::Colours::transparentBlack;
    // Where several notes reach the same pad, the one listed in kPads gets the full colour and the
    // others the faded one.
    const bool ownKey = drum::kPads[pad].note == note;
    return ownKey ? orvani::padColour(pad) : orvani::padColour(pad).withAlpha(kAliasAlpha);
}

void DrumKeyboard::drawWhiteNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                 juce::Colour lineColour, juce::Colour textColour)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool idle = classOf(note) == KeyClass::idle;

    g.setColour(idle ? kIdleWhite : orvani::palette::keyWhite);
    g.fillRect(area);
    if (!idle)
    {
        g.setColour(stripColour(note));
        // The strip runs from 6 to 1 units above the lower end, 2 units in from each side. The
        // limit at 0 keeps the width of a very narrow key from going negative.
        g.fillRect(juce::Rectangle<float>(x + 2.0f, y + h - 6.0f, std::max(0.0f, w - 4.0f), 5.0f));
    }
    if (isOver)
    {
        g.setColour(juce::Colour(0x592aa7ff));
        g.fillRect(area);
    }
    // Painted after strip and hover tint, so the pressed colour lies over both.
    if (isDown)
    {
        g.setColour(kPressed);
        g.fillRect(area);
    }

    const auto text = getWhiteNoteText(note);
    if (text.isNotEmpty())
    {
        g.setColour(textColour);
        g.setFont(orvani::font(11.0f, juce::Font::bold));
        // The text area ends 9 units above the key's lower end, clear of the strip that starts at
        // 6.
        g.drawText(text, juce::Rectangle<float>(x + 2.0f, y, std::max(0.0f, w - 2.0f), std::max(0.0f, h - 9.0f)),
                   juce::Justification::centredBottom, false);
    }

    g.setColour(lineColour);
    // A key draws only its left line, so neighbours share one; a white key at the end of the range
    // also closes the right side.
    g.fillRect(juce::Rectangle<float>(x, y, 1.0f, h));
    if (note == getRangeEnd())
        g.fillRect(juce::Rectangle<float>(x + w - 1.0f, y, 1.0f, h));
}

void DrumKeyboard::drawBlackNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                 juce::Colour noteFillColour)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool idle = classOf(note) == KeyClass::idle;

    // Pressed comes first, so even an idle key lights up when held. Hover tint and strip are left
    // out while it is down; the gloss line stays.
    g.setColour(isDown ? kPressed : idle ? kIdleBlack : noteFillColour);
    g.fillRect(area);
    if (isOver && !isDown)
    {
        g.setColour(juce::Colour(0x732aa7ff));
        g.fillRect(area);
    }
    if (!isDown && !idle)
    {
        g.setColour(stripColour(note));
        g.fillRect(juce::Rectangle<float>(x + 2.5f, y + h - 5.0f, std::max(0.0f, w - 5.0f), 4.0f));
    }
    g.setColour(juce::Colour(0x1fffffff)); // gloss
    g.fillRect(juce::Rectangle<float>(x + 0.18f * w, y, 1.0f, std::max(0.0f, 0.85f * h)));
}

juce::String DrumKeyboard::getWhiteNoteText(int note)
{
    // Multiples of 12 are the Cs: 60 leaves 0 and gets its name, 62 leaves 2 and stays blank.
    return note % 12 == 0 ? orvani::noteName(note) : juce::String();
}
