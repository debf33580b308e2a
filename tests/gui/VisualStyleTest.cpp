#include "Snapshot.h"

#include "gui/OrvaniLookAndFeel.h"

#include <cmath>

namespace
{
// The editor's 270 degree sweep, clockwise from 12 o'clock: from lower left to lower right.
constexpr float kStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float kEnd = 2.75f * juce::MathConstants<float>::pi;

// A knob 80 wide and 78 high: a 58 px knob area over a 20 px text box, as in the editor.
struct Knob
{
    explicit Knob(double minimum = 0.0, double maximum = 1.0)
    {
        slider.setLookAndFeel(&lookAndFeel);
        slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 20);
        slider.setRotaryParameters(kStart, kEnd, true);
        slider.setRange(minimum, maximum);
        slider.setBounds(0, 0, 80, 78);
        parent.setBounds(0, 0, 80, 78);
        parent.addAndMakeVisible(slider);
    }
    ~Knob() { slider.setLookAndFeel(nullptr); }

    // The point at `angle` (clockwise from 12 o'clock) on the track: centre (40, 29), radius 23.75.
    static juce::Point<int> onTrack(float angle)
    {
        return { juce::roundToInt(40.0f + 23.75f * std::sin(angle)),
                 juce::roundToInt(29.0f - 23.75f * std::cos(angle)) };
    }

    OrvaniLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::Slider slider;
};

const juce::Colour kTrack { 0xff1d3b66 };

// The value arc's gradient runs from yellow at (cx - R, cy + R) to orange at (cx + R, cy - R).
juce::Colour arcColourAt(juce::Point<int> p)
{
    const float cx = 40.0f, cy = 29.0f, R = 26.0f;
    const float dx = 2.0f * R, dy = -2.0f * R;
    const float t = ((static_cast<float>(p.x) - (cx - R)) * dx + (static_cast<float>(p.y) - (cy + R)) * dy)
                  / (dx * dx + dy * dy);
    return orvani::palette::yellow.interpolatedWith(orvani::palette::orange, juce::jlimit(0.0f, 1.0f, t));
}
} // namespace

TEST(VisualStyle, ColourTableFontsAndPadColours)
{
    OrvaniLookAndFeel lf;
    EXPECT_EQ(lf.findColour(juce::Slider::textBoxTextColourId), juce::Colour(0xffcfe3ff));
    EXPECT_EQ(lf.findColour(juce::Slider::textBoxOutlineColourId), juce::Colour(0x00000000));
    EXPECT_EQ(lf.findColour(juce::TextButton::buttonColourId), juce::Colour(0x14ffffff));
    EXPECT_EQ(lf.findColour(juce::ComboBox::outlineColourId), juce::Colour(0xff2f5f9e));
    EXPECT_EQ(lf.findColour(juce::TooltipWindow::outlineColourId), juce::Colour(0xff2f5f9e));
    EXPECT_EQ(lf.findColour(juce::Label::textColourId), juce::Colour(0xff8fd0ff));

    const auto bold = orvani::font(12.5f, juce::Font::bold);
    EXPECT_EQ(bold.getTypefaceName(), "Avenir Next");
    EXPECT_EQ(bold.getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ(bold.getHeight(), 12.5f);
    EXPECT_EQ(orvani::font(10.0f, 3).getTypefaceStyle(), "Bold Italic");
    EXPECT_EQ(orvani::font(10.0f, 2).getTypefaceStyle(), "Italic");
    EXPECT_EQ(orvani::font(10.0f, 0).getTypefaceStyle(), "Regular");
    juce::Label label;
    EXPECT_FLOAT_EQ(lf.getLabelFont(label).getHeight(), 12.5f);

    EXPECT_EQ(orvani::padColour(0), juce::Colour(0xffff7a2a));
    EXPECT_EQ(orvani::padColour(11), juce::Colour(0xffe6dc6a));
    EXPECT_EQ(orvani::padColour(-4), orvani::padColour(0));
    EXPECT_EQ(orvani::padColour(40), orvani::padColour(11));
    EXPECT_EQ(orvani::noteName(36), "C1");
    EXPECT_EQ(orvani::noteName(46), "A#1");
    EXPECT_EQ(orvani::noteName(96), "C6");
}

TEST(VisualStyle, RotarySliderLayoutPutsTheTextUnderTheKnob)
{
    OrvaniLookAndFeel lf;
    juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxLeft);
    struct Case
    {
        int w, h;
        juce::Rectangle<int> knob, text;
    };
    const Case cases[] = {
        { 80, 78, { 0, 0, 80, 58 }, { 0, 58, 80, 20 } },
        { 60, 20, { 0, 0, 60, 0 }, { 0, 0, 60, 20 } },
        { 60, 12, { 0, 0, 60, 0 }, { 0, 0, 60, 12 } },
    };
    for (const auto& c : cases)
    {
        slider.setSize(c.w, c.h);
        const auto layout = lf.getSliderLayout(slider);
        EXPECT_EQ(layout.sliderBounds, c.knob) << c.h;
        EXPECT_EQ(layout.textBoxBounds, c.text) << c.h;
    }
    juce::Slider linear(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    linear.setSize(200, 30);
    EXPECT_EQ(lf.getSliderLayout(linear).sliderBounds, lf.juce::LookAndFeel_V2::getSliderLayout(linear).sliderBounds);
}

TEST(VisualStyle, KnobArcTrackBodyAndPointer)
{
    {
        Knob knob;
        knob.slider.setValue(1.0);
        const auto image = snapshot(knob.parent, "knob_full");
        // The value arc covers the whole sweep: at 12 o'clock it shows its gradient.
        const auto top = Knob::onTrack(0.0f);
        expectColourNear(image.getPixelAt(top.x, top.y), arcColourAt(top), 12, "arc at 12 o'clock");
        // The pointer, rotated to the end of the sweep, lies off the vertical; the body centre shows
        // the middle of its gradient.
        expectColourNear(image.getPixelAt(40, 29),
                         juce::Colour(0xff415f8b).interpolatedWith(orvani::palette::navy, 0.5f), 10, "body centre");
    }
    {
        Knob knob;
        knob.slider.setValue(0.0); // at the origin: track only, the pointer at the start angle
        const auto image = snapshot(knob.parent, "knob_empty");
        const auto top = Knob::onTrack(0.0f);
        expectColourNear(image.getPixelAt(top.x, top.y), kTrack, 8, "track at 12 o'clock");
        // The pointer runs 3 to 12.9 px inside the 18 px body rim, along the start angle.
        const int px = juce::roundToInt(40.0f + 10.0f * std::sin(kStart));
        const int py = juce::roundToInt(29.0f - 10.0f * std::cos(kStart));
        expectColourNear(image.getPixelAt(px, py), orvani::palette::white, 40, "pointer");
        knob.slider.setValue(0.5);
        expectColourNear(snapshot(knob.parent, "knob_half").getPixelAt(40, 29 - 10), orvani::palette::white, 8,
                         "pointer at 12 o'clock");
    }
    {
        Knob knob(-1.0, 1.0); // bipolar: at its centre value nothing is filled
        knob.slider.setValue(0.0);
        const auto image = snapshot(knob.parent, "knob_bipolar_centre");
        const auto side = Knob::onTrack(-1.2f);
        expectColourNear(image.getPixelAt(side.x, side.y), kTrack, 8, "bipolar track");
        knob.slider.setValue(1.0);
        const auto filled = snapshot(knob.parent, "knob_bipolar_full");
        const auto right = Knob::onTrack(1.2f);
        expectColourNear(filled.getPixelAt(right.x, right.y), arcColourAt(right), 12, "bipolar arc right of centre");
        expectColourNear(filled.getPixelAt(side.x, side.y), kTrack, 8, "bipolar left half stays empty");
    }
    {
        Knob knob;
        knob.slider.setValue(1.0);
        knob.parent.setEnabled(false); // a disabled parent: no value arc
        const auto image = snapshot(knob.parent, "knob_disabled");
        const auto top = Knob::onTrack(0.0f);
        expectColourNear(image.getPixelAt(top.x, top.y), kTrack, 8, "disabled track");
    }
}
