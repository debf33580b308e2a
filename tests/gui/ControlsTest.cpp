/*
 * Drives the choice-button rows and the pad cell as a host or user would, then reads back toggle
 * states, parameter values, keyboard state and rendered pixels. For a row, data runs both ways: a
 * parameter change moves the lit button, and a click writes the parameter, whose change in turn
 * lights the button. A pad press selects the pad and enters the keyboard state at once, but counts
 * as a hit only after processBlock has run. Parameters and processors are declared before the
 * controls that refer to them, so they are destroyed after them.
 */
#include "SetParameter.h"
#include "Snapshot.h"

#include "gui/ChoiceButtons.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/PadButton.h"
#include "plugin/TumbaloProcessor.h"

namespace
{
// A standalone float parameter, so values between and beyond the choices can be set.
struct LooseParameter
{
    // The range reaches past the button indices 0 to 3 on both sides, so that -1 and 7 arrive at
    // the row as they are instead of being clamped to a valid choice.
    juce::AudioParameterFloat parameter { juce::ParameterID("loose", 1), "Loose",
                                          juce::NormalisableRange<float>(-2.0f, 10.0f), 0.0f };
    void set(float value) { setInOwnUnits(parameter, value); }
};

// Counts only the start of a gesture, so a begin and end pair adds one. It must be removed from
// the parameter before it is destroyed.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { gestures += starting ? 1 : 0; }
    int changes = 0, gestures = 0;
};

// Returns a list instead of one index, so that a row with no button lit, or with two lit at once,
// fails the comparison visibly.
std::vector<int> litButtons(ChoiceButtons& row)
{
    std::vector<int> lit;
    for (int i = 0; i < row.size(); ++i)
        if (row.button(i).getToggleState())
            lit.push_back(i);
    return lit;
}

// Builds a left press to hand straight to mouseDown or mouseUp, without a window. Only the height
// varies, because the strike's velocity depends on it; x is fixed.
juce::MouseEvent pressAt(juce::Component& component, int y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> position(10.0f, static_cast<float>(y));
    return juce::MouseEvent(source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, juce::Time::getCurrentTime(), position,
                            juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST(ChoiceButtons, RowFollowsItsParameter)
{
    LooseParameter loose; // outlives the row and its attachment
    ChoiceButtons row({ "Aus", "A", "B", "C" }, {}, false);
    row.bind(loose.parameter);
    // Binding alone must light the button for the current value, 0, before any change is reported.
    EXPECT_EQ(litButtons(row), std::vector<int> { 0 });

    struct Case
    {
        float value;
        std::vector<int> lit;
    };
    // Values between choices go to the nearest button, so 1.4 lights 1 and 1.6 lights 2. Values
    // without a button light none; they are not held at the first or last one.
    const Case cases[] = { { 2.0f, { 2 } }, { 1.4f, { 1 } }, { 1.6f, { 2 } },
                           { 3.0f, { 3 } }, { 7.0f, {} },    { -1.0f, {} } };
    for (const Case& c : cases)
    {
        loose.set(c.value);
        EXPECT_EQ(litButtons(row), c.lit) << "value " << c.value;
    }
}

TEST(ChoiceButtons, ClicksSetTheParameterAsOneGestureAndTheLitButtonDoesNothing)
{
    TumbaloProcessor processor;
    ChoiceButtons row({ "Tiefpass", "Bandpass", "Hochpass" }, { "weich" }, false);
    auto& parameter = *processor.getParameterState().getParameter("p2_filterType");
    row.bind(parameter);
    EXPECT_EQ(litButtons(row), std::vector<int> { 2 }); // Rimshot's high-pass

    GestureCounter counter;
    parameter.addListener(&counter);
    // Calling onClick directly does not toggle the button by itself, so the lit state checked
    // below has to come from the row's own handling of the click.
    row.button(0).onClick();
    EXPECT_EQ(processor.getParameterState().getRawParameterValue("p2_filterType")->load(), 0.0f);
    EXPECT_EQ(counter.gestures, 1);
    EXPECT_EQ(litButtons(row), std::vector<int> { 0 });

    row.button(0).onClick(); // already lit
    EXPECT_EQ(counter.gestures, 1);
    EXPECT_EQ(counter.changes, 1);
    // The counter is destroyed before the processor, so the parameter must not keep a pointer to
    // it.
    parameter.removeListener(&counter);

    // Fewer tooltips than labels: the labels stand in.
    EXPECT_EQ(row.button(0).getTooltip(), "weich");
    EXPECT_EQ(row.button(2).getTooltip(), "Hochpass");
    // Only edges between neighbours are joined; the outer edges of the first and last button stay
    // free.
    EXPECT_FALSE(row.button(0).isConnectedOnLeft());
    EXPECT_TRUE(row.button(0).isConnectedOnRight());
    EXPECT_TRUE(row.button(1).isConnectedOnLeft());
    EXPECT_TRUE(row.button(1).isConnectedOnRight());
    EXPECT_TRUE(row.button(2).isConnectedOnLeft());
    EXPECT_FALSE(row.button(2).isConnectedOnRight());
}

TEST(ChoiceButtons, RebindingFollowsOnlyTheNewParameterAndUnboundClicksDoNothing)
{
    TumbaloProcessor processor;
    ChoiceButtons row(juce::StringArray::fromTokens(juce::String::fromUTF8("Sinus Dreieck Sägezahn Rechteck"), false),
                      {}, true);
    row.button(3).onClick(); // not bound yet
    row.bind(*processor.getParameterState().getParameter("p1_wave1"));
    // The second bind has to drop the first. If the old connection survived, the click on button 1
    // below would also write 1 to p1_wave1, which is expected to stay 0.
    row.bind(*processor.getParameterState().getParameter("p5_wave1")); // Zap: square
    EXPECT_EQ(litButtons(row), std::vector<int> { 3 });
    row.button(1).onClick();
    EXPECT_EQ(processor.getParameterState().getRawParameterValue("p5_wave1")->load(), 1.0f);
    EXPECT_EQ(processor.getParameterState().getRawParameterValue("p1_wave1")->load(), 0.0f);
}

TEST(ChoiceButtons, ButtonsShareTheWidthWithoutGaps)
{
    ChoiceButtons row({ "a", "b", "c" }, {}, false);
    row.setSize(100, 24);
    // A third of 100 is 33.33, so the edges round to 0, 33, 67 and 100. The middle button takes
    // the spare pixel, and each button starts where the one before it ends.
    EXPECT_EQ(row.button(0).getBounds(), juce::Rectangle<int>(0, 0, 33, 24));
    EXPECT_EQ(row.button(1).getBounds(), juce::Rectangle<int>(33, 0, 34, 24));
    EXPECT_EQ(row.button(2).getBounds(), juce::Rectangle<int>(67, 0, 33, 24));
}

TEST(ChoiceButtons, WaveIconsAndTheFlatLineBeyondSquare)
{
    OrvaniLookAndFeel lookAndFeel;
    ChoiceButtons row({ "1", "2", "3", "4", "5" }, {}, true);
    row.setLookAndFeel(&lookAndFeel);
    row.setSize(250, 30);
    const auto image = snapshot(row, "wave_buttons");
    row.setLookAndFeel(nullptr);
    // Button 4 (x 200..250) draws a flat line through its centre line, y = 15.
    const int cy = 15;
    expectColourNear(image.getPixelAt(225, cy), orvani::palette::paleBlue, 40, "flat line");
    // Four pixels above the line must be dark, which tells a thin line from a filled area.
    EXPECT_LT(image.getPixelAt(225, cy - 4).getBrightness(), 0.5f);
    // The square of button 3 (x 150..200) sits high in its first half-period: icon spans x 163..187.
    expectColourNear(image.getPixelAt(166, 9), orvani::palette::paleBlue, 40, "square high");
}

class PadButtonTest : public testing::Test
{
protected:
    // Made anew for each test, so hit counts from one test do not reach the next. The cells are
    // local to the tests and are gone before the processor they refer to.
    TumbaloProcessor processor;
    OrvaniLookAndFeel lookAndFeel;
};

TEST_F(PadButtonTest, VelocityFollowsTheHeightOfThePress)
{
    struct Case
    {
        int y, h;
        float velocity;
    };
    // Velocity falls linearly from 1 at the top to 0.35 at the bottom: 35 of 70 gives 1 - 0.65 *
    // 0.5 = 0.675. Heights outside the cell hold the nearer end, and a cell of height 0 gives 1
    // instead of dividing by zero.
    const Case cases[] = { { 0, 70, 1.0f },    { 69, 70, 1.0f - 0.65f * 69.0f / 70.0f },
                           { 35, 70, 0.675f }, { -10, 70, 1.0f },
                           { 200, 70, 0.35f }, { 0, 0, 1.0f } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PadButton::velocityAt(c.y, c.h), c.velocity) << c.y << " of " << c.h;
}

TEST_F(PadButtonTest, PressSelectsAndStrikesReleaseLetsGo)
{
    processor.prepareToPlay(48000.0, 512);
    PadButton cell(processor.getPadSelection(), processor.getKeyboardState(), 2);
    cell.setSize(80, 70);

    cell.mouseDown(pressAt(cell, 69)); // the last row: the softest strike
    EXPECT_EQ(processor.getParameterState().getRawParameterValue("pad")->load(), 2.0f) << "selected on the press";
    EXPECT_TRUE(processor.getKeyboardState().isNoteOn(10, 38));

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // The press has only reached the keyboard state so far; the hit is counted once a block has
    // picked up the note.
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getPadActivity().hits(2), 1);
    // The velocity travels as a whole MIDI value: 0.3593 * 127 = 45.63 becomes 46, which comes
    // back as 46 / 127 = 0.3622.
    const float expected = static_cast<float>(juce::roundToInt((1.0f - 0.65f * 69.0f / 70.0f) * 127.0f)) / 127.0f;
    EXPECT_NEAR(processor.getPadActivity().lastVelocity(2), expected, 1e-6f);

    cell.mouseUp(pressAt(cell, 69));
    EXPECT_FALSE(processor.getKeyboardState().isNoteOn(10, 38));
    // Another block runs after the release, so a repeated note-on would raise the count to 2.
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getPadActivity().hits(2), 1) << "exactly one note-on";
}

TEST_F(PadButtonTest, CellPaintsBarGlowAndSelection)
{
    PadButton cell(processor.getPadSelection(), processor.getKeyboardState(), 0);
    cell.setLookAndFeel(&lookAndFeel);
    cell.setSize(80, 70);
    // Taken before any strike, as the reference that the glowing picture is compared with.
    const auto idle = snapshot(cell, "pad_cell_idle");
    expectColourNear(idle.getPixelAt(20, 9), orvani::padColour(0), 4, "colour bar");
    const auto idleOutline = idle.getPixelAt(40, 1); // mid blue, thin: not the selected bright blue
    EXPECT_LT(idleOutline.getBlue(), 0xd0);
    EXPECT_GT(idleOutline.getBlue(), idleOutline.getRed());

    cell.showStrike(1.0f);
    ASSERT_EQ(cell.glowLevel(), 1.0f);
    const auto glowing = snapshot(cell, "pad_cell_glow");
    // Left of the name, mid-height: the glow turns the body towards the pad's orange.
    EXPECT_GT(glowing.getPixelAt(7, 35).getRed(), idle.getPixelAt(7, 35).getRed() + 60);
    // The - 1 lets equal red values pass; the middle must just not be darker in red than the side.
    EXPECT_GT(glowing.getPixelAt(40, 35).getRed(), glowing.getPixelAt(7, 35).getRed() - 1) << "brightest in the middle";

    // Fading is stepped by hand, without a timer. The loop ends only because fade() brings the
    // level all the way to 0, and the glow is gone before the outline's colour is measured.
    while (cell.glowLevel() > 0.0f)
        cell.fade();
    cell.setSelected(true);
    const auto selected = snapshot(cell, "pad_cell_selected");
    expectColourNear(selected.getPixelAt(40, 1), orvani::palette::brightBlue, 30, "selected outline");
    cell.setLookAndFeel(nullptr);

    // The text holds umlauts and a dash, so it has to be decoded as UTF-8; a juce::String made
    // from the plain literal expects ASCII.
    EXPECT_EQ(cell.getTooltip(),
              juce::String::fromUTF8("Klick wählt das Pad und schlägt es an – oben laut, unten leise"));
}
