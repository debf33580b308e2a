/*
 * Gives the editor its look: fonts, pad colours and note names as free functions, and a
 * LookAndFeel_V4 subclass that the framework calls while it lays out and paints widgets. The
 * constructor writes a colour table over the base class defaults, so widgets pick those colours up
 * by id. For a knob, getSliderLayout first splits the component into a dial and a text strip, and
 * drawRotarySlider then paints inside the dial part, from the track up to the pointer. Drawing
 * reads the slider's range and mouse state and keeps nothing between calls.
 */
#include "gui/OrvaniLookAndFeel.h"

#include "gui/FontCompat.h"
#include "kit/PadCatalogue.h"

#include <array>

namespace orvani
{
juce::Font font(float size, int style)
{
    // The bold and italic flags add up to the index: 1 | 2 = 3 gives "Bold Italic". The mask drops
    // higher flags, so an underlined bold style (4 | 1 = 5) still finds "Bold" and the index stays
    // within the four names.
    static const char* const styleNames[] = { "Regular", "Bold", "Italic", "Bold Italic" };
    return compat::makeFont("Avenir Next", styleNames[style & 3], size);
}

juce::Colour padColour(int padIndex)
{
    // The position is the pad index, so the order has to follow the pad catalogue. Too few entries
    // would still compile and leave the last pads with a default, fully transparent colour.
    static const std::array<juce::Colour, drum::kNumPads> colours = {
        palette::orange,          // Bassdrum
        juce::Colour(0xffffa94d), // Rimshot
        palette::yellow,          // Snare
        juce::Colour(0xffff6fa8), // Klatschen
        palette::purple,          // Zap
        juce::Colour(0xff3fd0c0), // Tom tief
        palette::lightBlue,       // HiHat zu
        juce::Colour(0xff2fbf8f), // Tom mittel
        juce::Colour(0xff5fa8ff), // HiHat offen
        palette::green,           // Tom hoch
        juce::Colour(0xffb8c8ff), // Becken
        juce::Colour(0xffe6dc6a), // Kuhglocke
    };
    // An index of -1 gives the first colour and 12 the last, so a caller without a valid pad still
    // gets a colour.
    return colours[static_cast<std::size_t>(juce::jlimit(0, drum::kNumPads - 1, padIndex))];
}

// The last argument is the octave number given to middle C, so note 36 reads "C1". A number
// outside 0..127 gives an empty string.
juce::String noteName(int note) { return juce::MidiMessage::getMidiNoteName(note, true, true, 3); }
} // namespace orvani

namespace
{
struct ColourSetting
{
    int id;
    juce::Colour colour;
};

// Written over the LookAndFeel_V4 defaults, in this order.
const ColourSetting kColours[] = {
    { juce::Slider::textBoxTextColourId, orvani::palette::paleBlue },
    { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
    { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
    { juce::Slider::textBoxHighlightColourId, orvani::palette::brightBlue.withAlpha(static_cast<juce::uint8>(0x66)) },
    { juce::Slider::trackColourId, orvani::palette::brightBlue.withAlpha(static_cast<juce::uint8>(0x8c)) },
    { juce::Slider::backgroundColourId, orvani::palette::navy },
    { juce::Label::textColourId, orvani::palette::lightBlue },
    { juce::Label::textWhenEditingColourId, orvani::palette::white },
    { juce::TextEditor::focusedOutlineColourId, orvani::palette::brightBlue },
    { juce::TextEditor::backgroundColourId, orvani::palette::navy },
    { juce::CaretComponent::caretColourId, orvani::palette::white },
    { juce::TextButton::buttonColourId, orvani::palette::white.withAlpha(static_cast<juce::uint8>(0x14)) },
    { juce::TextButton::buttonOnColourId, orvani::palette::brightBlue },
    { juce::TextButton::textColourOffId, orvani::palette::paleBlue },
    { juce::TextButton::textColourOnId, orvani::palette::white },
    { juce::ComboBox::backgroundColourId, orvani::palette::navy },
    { juce::ComboBox::textColourId, orvani::palette::white },
    { juce::ComboBox::outlineColourId, orvani::palette::midBlue },
    { juce::ComboBox::arrowColourId, orvani::palette::lightBlue },
    { juce::ComboBox::focusedOutlineColourId, orvani::palette::brightBlue },
    { juce::PopupMenu::backgroundColourId, orvani::palette::navy },
    { juce::PopupMenu::textColourId, orvani::palette::paleBlue },
    { juce::PopupMenu::highlightedBackgroundColourId, orvani::palette::brightBlue },
    { juce::PopupMenu::highlightedTextColourId, orvani::palette::white },
    { juce::TooltipWindow::backgroundColourId, orvani::palette::navy },
    { juce::TooltipWindow::textColourId, orvani::palette::paleBlue },
    { juce::TooltipWindow::outlineColourId, orvani::palette::midBlue },
};

const juce::Colour kTrack = orvani::palette::frameBlue;
const juce::Colour kBodyTop { 0xff415f8b };
// The width of the track and value arcs. The knob body's inset in drawRotarySlider has this width
// worked into its 8 px, so the two change together.
constexpr float kStroke = 4.5f;
constexpr float kTextBoxHeight = 20.0f;

bool isRotary(juce::Slider::SliderStyle style)
{
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
        || style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
}
} // namespace

// The base constructor has already set its own colours when this loop runs, so these entries win.
// If an id stood in the table twice, the later entry would hold.
OrvaniLookAndFeel::OrvaniLookAndFeel()
{
    for (const auto& setting : kColours)
        setColour(setting.id, setting.colour);
}

// The button height is ignored: text keeps one size however tall the button is.
juce::Font OrvaniLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return orvani::font(12.5f, juce::Font::bold);
}
juce::Font OrvaniLookAndFeel::getPopupMenuFont() { return orvani::font(14.0f, juce::Font::plain); }
juce::Font OrvaniLookAndFeel::getComboBoxFont(juce::ComboBox&) { return orvani::font(13.5f, juce::Font::bold); }
juce::Font OrvaniLookAndFeel::getLabelFont(juce::Label&) { return orvani::font(12.5f, juce::Font::plain); }

juce::Slider::SliderLayout OrvaniLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    // Bars and other linear styles keep the framework's layout; the fixed split below is for knobs
    // alone.
    if (!isRotary(slider.getSliderStyle()))
        return LookAndFeel_V2::getSliderLayout(slider);
    // The value text always stands under the knob, full width.
    const int w = slider.getWidth(), h = slider.getHeight();
    // A 60 x 80 slider gets a 60 x 60 dial above a 60 x 20 text box. Below 20 px of height the
    // text box takes everything and the dial's height is 0, never negative.
    const int t = std::min(static_cast<int>(kTextBoxHeight), h);
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h - t };
    layout.textBoxBounds = { 0, h - t, w, t };
    return layout;
}

void OrvaniLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    // In a 60 x 60 dial the area is 54 x 54 and the radius 27. The arc's centre line lies half a
    // stroke further in, at 24.75, so the stroke covers 22.5 to 27 and does not spill over the
    // area. The body then has radius 19, which leaves the gap of 3.5.
    auto area = juce::Rectangle<int>(x, y, width, height).toFloat().reduced(3.0f);
    area.setSize(std::max(0.0f, area.getWidth()), std::max(0.0f, area.getHeight()));
    const float radius = std::min(area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.getCentre();
    const float arcRadius = radius - kStroke / 2.0f;
    const juce::PathStrokeType stroke(kStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Angles are in radians, clockwise from twelve o'clock, as the slider hands them over.
    auto arc = [&](float from, float to) {
        juce::Path path;
        path.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);
        return path;
    };

    // A dial of 6 px or less has radius 0 and an arcRadius of -2.25, so both arcs are skipped.
    if (arcRadius > 0.0f)
    {
        g.setColour(kTrack);
        g.strokePath(arc(startAngle, endAngle), stroke);
    }

    const float valueAngle = startAngle + position * (endAngle - startAngle);
    // A range across zero fills outwards from the middle of the sweep.
    const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    // The middle of the sweep is where zero lies in a symmetric range. With -12..12 on a sweep of
    // 1.2π to 2.8π, a value of 6 has position 0.75 and angle 2.4π, so the arc runs from 2.0π to
    // 2.4π.
    const float originAngle = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;
    // A disabled knob shows the bare track. The small threshold matters because of the rounded
    // stroke ends: an arc of almost no length would still show as a dot at the origin.
    if (arcRadius > 0.0f && slider.isEnabled() && std::abs(valueAngle - originAngle) > 0.01f)
    {
        g.setGradientFill(juce::ColourGradient(orvani::palette::yellow, centre.x - radius, centre.y + radius,
                                               orvani::palette::orange, centre.x + radius, centre.y - radius, false));
        // The value can lie on either side of the origin, so the smaller angle goes first.
        g.strokePath(arc(std::min(valueAngle, originAngle), std::max(valueAngle, originAngle)), stroke);
    }

    const float bodyRadius = radius - 8.0f; // the stroke plus a 3.5 px gap
    // Reached when the dial's shorter side is 22 px or less. The arcs are already drawn; body, rim
    // and pointer are left out.
    if (bodyRadius <= 0.0f)
        return;
    const auto body = juce::Rectangle<float>(bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(kBodyTop, centre.x, centre.y - bodyRadius, orvani::palette::navy, centre.x,
                                           centre.y + bodyRadius, false));
    g.fillEllipse(body);

    const bool active = slider.isMouseOverOrDragging();
    g.setColour(active ? orvani::palette::brightBlue : orvani::palette::midBlue);
    g.drawEllipse(body, 1.0f);

    juce::Path pointer;
    // Built upright around (0, 0), so that the rotation turns it about the knob's centre; moving
    // it first would swing it around the component's corner. With a body radius of 19 it runs from
    // y = -16 to -5.55, which starts 3 px inside the rim.
    pointer.addRoundedRectangle(-1.5f, 3.0f - bodyRadius, 3.0f, 0.55f * bodyRadius, 1.5f);
    g.setColour(orvani::palette::white);
    g.fillPath(pointer, juce::AffineTransform::rotation(valueAngle).translated(centre));
}
