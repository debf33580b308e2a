/*
 * Checks how the drum keyboard classifies, labels and paints its keys. The fixture wires a
 * keyboard to a real processor's key state and pad selection and gives it fixed colours and a
 * fixed size. The painting tests render it to an image and compare single pixels with expected
 * colours. Changes go in through the processor, as a note or a selected pad, and show in the next
 * image taken.
 */
#include "SetParameter.h"
#include "Snapshot.h"

#include "gui/DrumKeyboard.h"
#include "gui/OrvaniLookAndFeel.h"
#include "plugin/TumbaloProcessor.h"

namespace
{
class KeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        keyboard.setLookAndFeel(&lookAndFeel);
        // Five octaves and the closing C give 5 × 7 + 1 = 36 white keys, the divisor used for the
        // key width below.
        keyboard.setAvailableRange(36, 96);
        // Note 60 becomes C3, so note 36 reads C1 and note 96 reads C6, as the label test expects.
        keyboard.setOctaveForMiddleC(3);
        keyboard.setScrollButtonsVisible(false);
        keyboard.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour(0xfff4f8ff));
        keyboard.setColour(juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour(0xff030a18));
        keyboard.setColour(juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour(0x8c2f5f9e));
        keyboard.setColour(juce::MidiKeyboardComponent::textLabelColourId, juce::Colour(0xff12386e));
        keyboard.setColour(juce::MidiKeyboardComponent::shadowColourId, juce::Colour(0x59000000));
        keyboard.setSize(1068, 90);
        keyboard.setKeyWidth(1068.0f / 36.0f); // 36 white keys from C1 to C6
    }
    // The keyboard refers to the look-and-feel without owning it, so the link is cut while both
    // still exist.
    void TearDown() override { keyboard.setLookAndFeel(nullptr); }

    // Samples the key's centre column a few pixels above its lower edge, where the strip is
    // painted. A white key ending at 90 gives 90 − 3.5 = 86.5, which the cast cuts to row 86.
    juce::Colour stripPixel(const juce::Image& image, int note)
    {
        const auto key = keyboard.getRectangleForKey(note);
        const bool black = juce::MidiMessage::isMidiNoteBlack(note);
        const float y = key.getBottom() - (black ? 3.0f : 3.5f);
        return image.getPixelAt(juce::roundToInt(key.getCentreX()), static_cast<int>(y));
    }

    void selectPad(int pad) { setInOwnUnits(processor.getParameterState(), "pad", static_cast<float>(pad)); }

    TumbaloProcessor processor;
    OrvaniLookAndFeel lookAndFeel;
    // Declared last because it is built from objects inside the processor, and so is destroyed
    // before them.
    DrumKeyboard keyboard { processor.getKeyboardState(), processor.getPadSelection() };
};
} // namespace

TEST(DrumKeyboardKeys, KeyClassesAndLabels)
{
    int idle = 0;
    for (int note = 36; note <= 96; ++note)
        if (DrumKeyboard::classOf(note) == DrumKeyboard::KeyClass::idle)
        {
            ++idle;
            EXPECT_TRUE(note == 54 || note == 58) << note;
        }
    EXPECT_EQ(idle, 2);
    // The neighbours of the loop's range: 35 still counts as a pad key although the keyboard on
    // screen starts at 36, while 97 is idle.
    EXPECT_EQ(DrumKeyboard::classOf(35), DrumKeyboard::KeyClass::pad);
    EXPECT_EQ(DrumKeyboard::classOf(60), DrumKeyboard::KeyClass::chromatic);
    EXPECT_EQ(DrumKeyboard::classOf(96), DrumKeyboard::KeyClass::chromatic);
    EXPECT_EQ(DrumKeyboard::classOf(97), DrumKeyboard::KeyClass::idle);
}

TEST_F(KeyboardTest, OnlyCKeysCarryLabels)
{
    for (int note = 36; note <= 96; ++note)
    {
        const auto text = keyboard.getWhiteNoteText(note);
        EXPECT_EQ(text.isNotEmpty(), note % 12 == 0) << note;
    }
    EXPECT_EQ(keyboard.getWhiteNoteText(36), "C1");
    EXPECT_EQ(keyboard.getWhiteNoteText(72), "C4");
    EXPECT_EQ(keyboard.getWhiteNoteText(96), "C6");
}

TEST_F(KeyboardTest, StripsIdleKeysAndTheRoot)
{
    const auto image = snapshot(keyboard, "drum_keyboard");
    expectColourNear(stripPixel(image, 72), orvani::palette::yellow, 6, "root strip");
    expectColourNear(stripPixel(image, 36), orvani::padColour(0), 6, "Bassdrum's own key");
    const auto white = juce::Colour(0xfff4f8ff);
    // A translucent strip is expected as a blend over the white key: alpha 115 of 255 is about 45
    // %, and 0x59, or 89 of 255, about 35 %.
    expectColourNear(stripPixel(image, 43),
                     white.overlaidWith(orvani::padColour(5).withAlpha(static_cast<juce::uint8>(115))), 6,
                     "alias of Tom tief");
    expectColourNear(stripPixel(image, 62),
                     white.overlaidWith(orvani::padColour(0).withAlpha(static_cast<juce::uint8>(0x59))), 6,
                     "chromatic key in the selected pad's colour");
    for (int idle : { 54, 58 })
    {
        const auto key = keyboard.getRectangleForKey(idle);
        expectColourNear(
            image.getPixelAt(juce::roundToInt(key.getX() + key.getWidth() * 0.6f), juce::roundToInt(key.getCentreY())),
            juce::Colour(0xff3b4658), 6, "idle black key");
        expectColourNear(stripPixel(image, idle), juce::Colour(0xff3b4658), 6, "idle key has no strip");
    }

    selectPad(9);
    const auto changed = snapshot(keyboard, "drum_keyboard_tom_hoch");
    expectColourNear(stripPixel(changed, 62),
                     white.overlaidWith(orvani::padColour(9).withAlpha(static_cast<juce::uint8>(0x59))), 6,
                     "chromatic strips follow the selected pad");
    expectColourNear(stripPixel(changed, 72), orvani::palette::yellow, 6, "the root stays yellow");
}

TEST_F(KeyboardTest, PressedKeysTurnOrange)
{
    processor.getKeyboardState().noteOn(10, 38, 1.0f);
    processor.getKeyboardState().noteOn(10, 39, 1.0f);
    const auto image = snapshot(keyboard, "drum_keyboard_pressed");
    const auto snare = keyboard.getRectangleForKey(38);
    // The same height stripPixel reads on a white key, so orange here means that the strip is
    // hidden.
    expectColourNear(image.getPixelAt(juce::roundToInt(snare.getCentreX()), juce::roundToInt(snare.getBottom() - 3.5f)),
                     orvani::palette::orange, 6, "pressed white key covers its strip");
    const auto clap = keyboard.getRectangleForKey(39);
    expectColourNear(image.getPixelAt(juce::roundToInt(clap.getX() + clap.getWidth() * 0.6f),
                                      juce::roundToInt(clap.getBottom() - 3.0f)),
                     orvani::palette::orange, 6, "pressed black key has no strip");
}
