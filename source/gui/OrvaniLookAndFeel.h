#pragma once

#include "text/GermanText.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvani
{
// The editor's font: "Avenir Next" at `size` pixels; style takes the framework's flags (1 bold, 2 italic).
juce::Font font(float size, int style);

using german::text;

// The colour that marks a pad everywhere in the editor; the index is clamped to 0..11.
juce::Colour padColour(int padIndex);

// A note's name with sharps and octave number, middle C (60) being C3.
juce::String noteName(int note);

// The editor palette.
namespace palette
{
const juce::Colour navy { 0xff061430 };       // backgrounds
const juce::Colour deepBlue { 0xff12386e };   // the backdrop's glow, key labels
const juce::Colour frameBlue { 0xff1d3b66 };  // frames, knob tracks
const juce::Colour midBlue { 0xff2f5f9e };    // outlines, idle rims
const juce::Colour brightBlue { 0xff2aa7ff }; // accents, hover, "on"
const juce::Colour lightBlue { 0xff8fd0ff };  // label text
const juce::Colour paleBlue { 0xffcfe3ff };   // ordinary text
const juce::Colour greyBlue { 0xffa9bbd6 };   // quiet text: hints, notes, axes
const juce::Colour white { 0xffffffff };      // emphasised text, pointer
const juce::Colour keyWhite { 0xfff4f8ff };   // white keys
const juce::Colour yellow { 0xffffcf3f };     // value highlight, low end
const juce::Colour orange { 0xffff7a2a };     // value highlight, high end, pressed keys
const juce::Colour purple { 0xffc77dff };
const juce::Colour green { 0xff7fe08a };
} // namespace palette
} // namespace orvani

// The editor's look: colours, fonts and knob drawing for every framework widget inside it.
class OrvaniLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvaniLookAndFeel();
    ~OrvaniLookAndFeel() override = default;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getLabelFont(juce::Label&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                          float endAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;
};
