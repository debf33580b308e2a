/*
 * Drives the plugin editor against a live processor and checks that the two stay in step. Edits go
 * from a knob, button or menu item into the processor's parameters, output assignment and undo
 * history; hits, program changes and automation come back when the test calls timerCallback by
 * hand, so time passes only where a test says so. The access object reaches the editor's inner
 * widgets. Further tests cover the random pad sounds, the layout at several sizes, painted pixels,
 * and an editor in use while audio runs on another thread.
 */
#include "SetParameter.h"
#include "Snapshot.h"

#include "AudioThread.h"
#include "EditorTestAccess.h"
#include "GestureCounter.h"
#include "gui/PadRandomizer.h"
#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"
#include "plugin/TumbaloProcessor.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

class EditorTest : public testing::Test
{
protected:
    // Sets up the processor for the 512-frame blocks that the tests pass to processBlock, and so
    // has to come before the first of them.
    void SetUp() override { processor.prepareToPlay(48000.0, 512); }

    // Plays one note-on at the start of a single block, on the test's own thread. The processor
    // has handled the hit when this returns, but an open editor shows it after its next
    // timerCallback.
    void strike(int note, int velocity)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(10, note, static_cast<juce::uint8>(velocity)), 0);
        juce::AudioBuffer<float> buffer(2, 512);
        processor.processBlock(buffer, midi);
    }

    void set(const juce::String& id, float value) { setInOwnUnits(processor.getParameterState(), id, value); }

    // Reads the parameter's current value in its own units, not as 0 to 1. The lookup yields null
    // for an unknown id, so a misspelt id crashes here instead of failing an expectation.
    float raw(const juce::String& id) { return processor.getParameterState().getRawParameterValue(id)->load(); }

    TumbaloProcessor processor;
};

TEST_F(EditorTest, HitsLightCellsAndTheGlowDecays)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    strike(38, 127);
    strike(38, 64); // two hits between ticks: one light-up, with the later velocity
    editor.timerCallback();
    // Velocity maps to 0.45 plus a share of 0.55, so a soft hit still shows: 64 gives 0.45 + 0.55
    // × 64 / 127 ≈ 0.727, and 127 gives the full 1.0.
    EXPECT_FLOAT_EQ(ui.pads[2]->glowLevel(), 0.45f + 0.55f * 64.0f / 127.0f);
    EXPECT_EQ(ui.pads[0]->glowLevel(), 0.0f);
    EXPECT_EQ(ui.soundDisplay.flashLevel(), 0.0f) << "the snare is not the selected pad";

    strike(36, 127); // the selected pad: full glow and a flash, first painted at 0.85
    editor.timerCallback();
    EXPECT_FLOAT_EQ(ui.pads[0]->glowLevel(), 1.0f);
    EXPECT_FLOAT_EQ(ui.soundDisplay.flashLevel(), 0.85f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ(ui.soundDisplay.flashLevel(), 0.85f * 0.85f);

    // From 1.0 the glow reaches 0 on the 23rd tick after the hit: 0.84^22 > 0.02 > 0.84^23.
    int ticks = 1; // the tick above
    // The cap of 40 turns a glow that does not fade into a failed expectation instead of an
    // endless loop.
    while (ui.pads[0]->glowLevel() > 0.0f && ticks < 40)
    {
        editor.timerCallback();
        ++ticks;
    }
    EXPECT_EQ(ticks, 23);
}

TEST_F(EditorTest, HitsFromBeforeTheEditorOpenedLightNothing)
{
    // The order matters: the hit has to be counted by the processor before the editor exists, so
    // that the first tick could mistake it for a new one.
    strike(36, 127);
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    editor.timerCallback();
    for (auto* cell : ui.pads)
        EXPECT_EQ(cell->glowLevel(), 0.0f);
}

TEST_F(EditorTest, KitBoxMirrorsAProgramChangeWithoutReloading)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    // Item ids are the kit index plus one, because a combo box keeps id 0 for "nothing selected".
    // Kit 0 is id 1 here, and program 2 becomes id 3 below.
    EXPECT_EQ(ui.kitBox.getSelectedId(), 1);
    processor.setCurrentProgram(2);
    GestureCounter counter;
    // Listens from after the program change, so the count covers what the editor's tick does and
    // not the change itself.
    processor.addListener(&counter);
    editor.timerCallback();
    EXPECT_EQ(ui.kitBox.getSelectedId(), 3);
    EXPECT_EQ(counter.gestures, 0) << "mirroring the kit must not load it again";

    ui.kitBox.setSelectedId(3, juce::sendNotificationSync); // the kit already loaded
    EXPECT_EQ(counter.gestures, 0);
    ui.kitBox.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_EQ(processor.getCurrentKit(), 4);
    // A real load makes one gesture for each parameter of each pad, which shows that the zeros
    // above do mean that nothing was loaded.
    EXPECT_EQ(counter.gestures, drum::kNumPads * drum::kNumPadParams);
    // The processor belongs to the fixture and outlives this local counter, so the listener has to
    // be taken off before the counter goes.
    processor.removeListener(&counter);
}

TEST_F(EditorTest, ShowPadRebindsKnobsAndRows)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    EXPECT_EQ(ui.currentPad(), 0);
    struct Case
    {
        float raw;
        int pad;
    };
    // Raw values that are out of range or not whole: 11.6 would round to 12 but has to select pad
    // 11, and -0.4 has to select pad 0. The last case leaves pad 5 selected, which the edits below
    // rely on.
    for (const Case c : { Case { 11.6f, 11 }, Case { -0.4f, 0 }, Case { 5.0f, 5 } })
    {
        // Writes the stored value directly, past the parameter's own range and its change
        // notifications, so the tick has to notice it by polling.
        processor.getParameterState().getRawParameterValue("pad")->store(c.raw);
        editor.timerCallback();
        EXPECT_EQ(ui.currentPad(), c.pad) << c.raw;
        for (int i = 0; i < drum::kNumPads; ++i)
            EXPECT_EQ(ui.pads[i]->isSelected(), i == c.pad);
    }

    // Parameter ids count pads from one: the selected pad 5 is "p6_", and "p1_" is the first pad,
    // whose values have to stay put.
    const float before = raw("p1_cutoff");
    ui.knobFor(drum::PadParam::cutoff).slider.setValue(700.0, juce::sendNotificationSync);
    EXPECT_NEAR(raw("p6_cutoff"), 700.0f, 1.0f);
    EXPECT_EQ(raw("p1_cutoff"), before);
    // Calls the click handler itself, so no mouse event or message loop is needed. Button 1 stores
    // the choice value 1.
    ui.filterTypeButtons.button(1).onClick();
    EXPECT_EQ(raw("p6_filterType"), 1.0f);
    EXPECT_EQ(raw("p1_filterType"), 0.0f);
}

TEST_F(EditorTest, ResetRestoresTheKitSoundOfTheSelectedPadOnly)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    processor.loadKit(1);
    set("pad", 2.0f);
    // The editor takes up the new pad on this tick. Without it the reset button would still act on
    // the pad selected before.
    editor.timerCallback();
    set("p3_cutoff", 321.0f);
    set("p3_decay", 2.5f);
    set("p4_cutoff", 222.0f); // another pad's edit survives
    ui.resetButton.onClick();
    // The reference is kit 1, loaded above, and pad 2, whose ids begin with "p3_".
    const drum::PadParams kit = drum::factoryPad(1, 2);
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        auto* parameter = processor.getPadParameters().parameter(2, drum::padParamAt(i));
        // The kit value goes to 0 to 1 and back so that it picks up the same rounding and snapping
        // as a value stored through the parameter. That is what makes an exact comparison
        // possible.
        const float expected = parameter->convertFrom0to1(
            parameter->convertTo0to1(drum::fieldValue(kit, drum::padParamAt(i))));
        EXPECT_EQ(processor.getParameterState().getRawParameterValue(parameter->paramID)->load(), expected)
            << drum::kPadParamTable[i].id;
    }
    EXPECT_EQ(raw("p4_cutoff"), 222.0f);
    // Resetting a pad takes its sound from the current kit and leaves the kit number alone.
    EXPECT_EQ(processor.getCurrentKit(), 1);
}

TEST_F(EditorTest, RandomizeRollsTheSelectedPadAndPlaysIt)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    set("pad", 7.0f);
    editor.timerCallback();
    // A copy of the pad's values before the roll, to tell afterwards which fields moved.
    const drum::PadParams before = processor.getPadParameters().record(7);
    ui.diceButton.onClick();
    const drum::PadParams after = processor.getPadParameters().record(7);
    // Routing and mix settings are kept by a roll: these five fields have to come back exactly,
    // while the last check demands that something else did change.
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.pan, before.pan);
    EXPECT_EQ(after.velocity, before.velocity);
    EXPECT_EQ(after.room, before.room);
    EXPECT_FALSE(after == before);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // The MIDI buffer is empty, so the one hit counted below can only come from the dice button,
    // whose request waits for the next audio block.
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getPadActivity().hits(7), 1);
    // The preview is struck at 0.9, which passes through a whole MIDI velocity: 0.9 × 127 = 114.3,
    // rounded to 114, and 114 / 127 ≈ 0.898.
    EXPECT_NEAR(processor.getPadActivity().lastVelocity(7), std::round(0.9f * 127.0f) / 127.0f, 1e-6f);
}

TEST(PadRoll, RangesAndProportionsOverManyRolls)
{
    // A fixed seed makes the rolls the same on each run, so the shares counted below do not vary
    // from run to run.
    juce::Random random(20261216);
    drum::PadParams start = drum::factoryPad(0, 8);
    // Gives the pad a known group, so that the check inside the loop can tell a kept group from
    // one reset to zero.
    start.group = 2;
    constexpr int kRolls = 20000;
    int pitchEnvOn = 0, fmOn = 0, ringOn = 0, driveOn = 0, filterEnvOn = 0, attackOff = 0, oscOff = 0;
    for (int n = 0; n < kRolls; ++n)
    {
        // Each roll starts from the same pad and not from the previous result, so the kept fields
        // can be compared with the start throughout.
        const drum::PadParams p = rollPad(random, start);
        ASSERT_TRUE(p.pitch >= 35.0f && p.pitch <= 1200.0f) << p.pitch;
        ASSERT_TRUE(p.pitchEnv >= 0.0f && p.pitchEnv < 36.0f);
        ASSERT_TRUE(p.pitchDecay >= 0.005f && p.pitchDecay <= 0.25f);
        // Two separate outcomes: exactly 0 for a pad without oscillators, or at least 0.5. A value
        // between them, such as 0.2, is a failure.
        ASSERT_TRUE(p.oscLevel == 0.0f || (p.oscLevel >= 0.5f && p.oscLevel < 1.0f));
        // Comparing the value with its own rounding admits whole steps only: 7 passes, 7.5 does
        // not.
        ASSERT_TRUE(p.detune >= -12.0f && p.detune <= 24.0f && p.detune == std::round(p.detune));
        ASSERT_TRUE(p.mix >= 0.0f && p.mix < 0.7f);
        ASSERT_TRUE(p.noiseColour >= 0.2f && p.noiseColour < 0.9f);
        ASSERT_TRUE(p.noiseDecay >= 0.03f && p.noiseDecay <= 0.8f);
        ASSERT_TRUE(p.click >= 0.0f && p.click < 0.5f);
        // The cutoff range depends on the filter type: a highpass stays within 100 to 6000, the
        // others within 400 to 14000.
        const bool highpass = p.filterType == drum::FilterType::highpass;
        ASSERT_GE(p.cutoff, highpass ? 100.0f : 400.0f);
        ASSERT_LE(p.cutoff, highpass ? 6000.0f : 14000.0f);
        ASSERT_TRUE(p.resonance >= 0.0f && p.resonance < 0.7f);
        ASSERT_TRUE(p.filterEnv >= -0.4f && p.filterEnv < 0.6f);
        ASSERT_TRUE(p.filterDecay >= 0.01f && p.filterDecay <= 0.4f);
        // Either no attack at all or one from 0.002 to 0.05. The zero case is the one that "attack
        // off" counts below.
        ASSERT_TRUE(p.attack == 0.0f || (p.attack >= 0.002f && p.attack <= 0.05f));
        ASSERT_TRUE(p.decay >= 0.05f && p.decay <= 1.2f);
        ASSERT_TRUE(p.drive >= 0.0f && p.drive < 0.6f);
        if (p.oscLevel == 0.0f)
        {
            ASSERT_EQ(p.noise, 1.0f) << "a pad without oscillators always has noise";
        }
        // The five that stay.
        ASSERT_EQ(p.group, 2);
        ASSERT_EQ(p.level, start.level);
        ASSERT_EQ(p.pan, start.pan);
        ASSERT_EQ(p.velocity, start.velocity);
        ASSERT_EQ(p.room, start.room);

        // A comparison adds 1 when true and 0 when false, so each counter ends as the number of
        // rolls with that feature on, or off for the last two.
        pitchEnvOn += p.pitchEnv != 0.0f;
        fmOn += p.fm != 0.0f;
        ringOn += p.ring != 0.0f;
        driveOn += p.drive != 0.0f;
        filterEnvOn += p.filterEnv != 0.0f;
        attackOff += p.attack == 0.0f;
        oscOff += p.oscLevel == 0.0f;
    }
    struct Share
    {
        const char* what;
        int count;
        double expected;
    };
    const Share shares[] = { { "pitchEnv on", pitchEnvOn, 0.7 },   { "fm on", fmOn, 0.4 },
                             { "ring on", ringOn, 0.3 },           { "drive on", driveOn, 0.5 },
                             { "filterEnv on", filterEnvOn, 0.5 }, { "attack off", attackOff, 0.85 },
                             { "oscillators off", oscOff, 0.2 } };
    // The tolerance leaves room for chance. At a share of 0.5 the standard deviation over 20000
    // rolls is sqrt(0.25 / 20000) ≈ 0.0035, so 0.015 is more than four of them.
    for (const Share& s : shares)
        EXPECT_NEAR(static_cast<double>(s.count) / kRolls, s.expected, 0.015) << s.what;
}

TEST_F(EditorTest, LayoutAtTheDesignSizeAndScaled)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    struct Size
    {
        int w, h;
        float scale;
    };
    // Three windows of the same shape, with the scale taken from the width: 825 / 1100 = 0.75 and
    // 2200 / 1100 = 2.
    for (const Size size : { Size { 1100, 800, 1.0f }, Size { 825, 600, 0.75f }, Size { 2200, 1600, 2.0f } })
    {
        editor.setSize(size.w, size.h);
        // The canvas keeps its design size in any window and a transform does the scaling. That is
        // why the widget bounds below are the same numbers in all three rounds.
        EXPECT_EQ(ui.content.getBounds(), juce::Rectangle<int>(0, 0, 1100, 800));
        EXPECT_TRUE(ui.content.getTransform() == juce::AffineTransform::scale(size.scale)) << size.w;
        EXPECT_EQ(ui.pads[4]->getBounds(), juce::Rectangle<int>(375, 112, 82, 88));
        // The last cell ends at 1002 + 82 = 1084, the same right edge as the sound display at 16 +
        // 1068.
        EXPECT_EQ(ui.pads[11]->getBounds(), juce::Rectangle<int>(1002, 112, 82, 88));
        EXPECT_EQ(ui.soundDisplay.getBounds(), juce::Rectangle<int>(16, 208, 1068, 104));
        EXPECT_EQ(ui.kitBrowser.getBounds(), juce::Rectangle<int>(690, 12, 392, 30));
        // The kit box and the save button are placed relative to the browser, not the canvas. The
        // save button ends at 318 + 74 = 392, the browser's full width.
        EXPECT_EQ(ui.kitBox.getBounds(), juce::Rectangle<int>(30, 0, 256, 30));
        EXPECT_EQ(ui.kitBrowser.saveButton().getBounds(), juce::Rectangle<int>(318, 0, 74, 30));
        EXPECT_EQ(ui.undoButton.getBounds(), juce::Rectangle<int>(404, 12, 96, 30));
        EXPECT_EQ(ui.redoButton.getBounds(), juce::Rectangle<int>(500, 12, 96, 30));
        EXPECT_EQ(ui.keyboard.getBounds(), juce::Rectangle<int>(16, 654, 1068, 132));
        EXPECT_EQ(ui.groupButtons.getBounds(), juce::Rectangle<int>(483, 516, 198, 24));
        EXPECT_EQ(ui.wave1Buttons.getBounds(), juce::Rectangle<int>(28, 350, 325, 24));
        // Panel 0: slot 85.25, labels at 20, 105, 190, 276 with widths 85, 85, 86, 85.
        EXPECT_EQ(ui.knobFor(drum::PadParam::pitch).label.getBounds(), juce::Rectangle<int>(20, 380, 85, 16));
        // The fourth slot ends at 20 + 4 × 85.25 = 361, so its label is 361 − 276 = 85 wide.
        EXPECT_EQ(ui.knobFor(drum::PadParam::oscLevel).label.getBounds(), juce::Rectangle<int>(276, 380, 85, 16));
        EXPECT_EQ(ui.knobFor(drum::PadParam::oscLevel).slider.getBounds(), juce::Rectangle<int>(280, 396, 77, 78));
        // Panel 4's three knobs are as wide as those of the four-knob panels, within one unit.
        EXPECT_NEAR(ui.knobFor(drum::PadParam::drive).slider.getWidth(),
                    ui.knobFor(drum::PadParam::cutoff).slider.getWidth(), 1);
        // On screen everything scales with the window.
        const auto onScreen = editor.getLocalArea(&ui.content, ui.soundDisplay.getBounds());
        // getLocalArea applies the canvas transform, so the display's 1068 units become 801 pixels
        // at 0.75 and 2136 at 2.
        EXPECT_NEAR(onScreen.getWidth(), 1068 * size.scale, 1.0f);
    }
    // Stops the test if the number of panels is wrong, because the lines below index into the
    // list.
    ASSERT_EQ(ui.content.getPanels().size(), 6u);
    EXPECT_EQ(ui.content.getPanels()[4].title, juce::String::fromUTF8("VERSTÄRKER"));
    EXPECT_EQ(ui.content.getPanels()[2].bounds, juce::Rectangle<int>(734, 322, 350, 156));
    EXPECT_EQ(ui.content.getPanels()[5].colour, juce::Colour(0xff2aa7ff));
    EXPECT_NEAR(ui.keyboard.getKeyWidth(), 1068.0f / 36.0f, 1e-4f);

    const auto* constrainer = editor.getConstrainer();
    // The limits are the design size times 0.75 and times 2: 1100 × 0.75 = 825 wide at least, 800
    // × 2 = 1600 high at most. The ratio is 1100 / 800 = 1.375.
    EXPECT_EQ(constrainer->getMinimumWidth(), 825);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1600);
    EXPECT_NEAR(constrainer->getFixedAspectRatio(), 1.375, 1e-9);
}

TEST_F(EditorTest, SnapshotAtTheDesignSize)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    editor.setSize(1100, 800);
    const auto image = snapshot(editor, "editor_1100x800");
    // The top strip runs from yellow through orange to blue.
    expectColourNear(image.getPixelAt(1, 1), orvani::palette::yellow, 12, "strip, left end");
    expectColourNear(image.getPixelAt(550, 1), orvani::palette::orange, 12, "strip, middle");
    expectColourNear(image.getPixelAt(1098, 1), orvani::palette::brightBlue, 12, "strip, right end");
    // Pad cell 0's colour bar and panel 5's accent bar.
    expectColourNear(image.getPixelAt(16 + 20, 112 + 9), orvani::padColour(0), 6, "pad colour bar");
    expectColourNear(image.getPixelAt(703 + 100, 488 + 2), juce::Colour(0xff2aa7ff), 10, "panel accent");
    EXPECT_TRUE(ui.content.hasBadge()) << "the badge parsed";
}

TEST_F(EditorTest, TheTitleNamesTheEdition)
{
    TumbaloEditor stereoEditor(processor);
    EXPECT_EQ(TumbaloEditorTestAccess(stereoEditor).content.getTitle(), "TUMBALO OASE");

    TumbaloProcessor multi(Edition::multiOutput);
    TumbaloEditor multiEditor(multi);
    EXPECT_EQ(TumbaloEditorTestAccess(multiEditor).content.getTitle(), orvani::text("TUMBALO OASE · MEHRKANAL"));
    multiEditor.setSize(1100, 800);
    snapshot(multiEditor, "editor_multi_1100x800");
}

// The pad menu's item with this text, or null.
const juce::PopupMenu::Item* menuItem(const juce::PopupMenu& menu, const juce::String& itemText)
{
    // The flag makes the iterator go into submenus as well. The pointer returned refers to an item
    // inside the menu passed in, so it is good for as long as that menu lives.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == itemText)
            return &it.getItem();
    return nullptr;
}

TEST_F(EditorTest, TheMultiOutputEditionsPadMenuSendsPadsToTheirOwnOutputsAndBack)
{
    using orvani::text;
    {
        TumbaloEditor stereoEditor(processor);
        EXPECT_EQ(menuItem(TumbaloEditorTestAccess(stereoEditor).padMenu(0), "Haupt"), nullptr)
            << "the stereo edition has no outputs to choose";
    }

    TumbaloProcessor multi(Edition::multiOutput);
    TumbaloEditor editor(multi);
    TumbaloEditorTestAccess ui(editor);
    auto& assignment = multi.getOutputAssignment();
    // Runs the action of a pad's menu item without showing the menu. The assertions leave this
    // lambda and not the test, so after a failed lookup the checks that follow still run.
    const auto choose = [&](int pad, const juce::String& itemText) {
        // Held in a variable because the item found in it points into this menu.
        const auto menu = ui.padMenu(pad);
        const auto* item = menuItem(menu, itemText);
        ASSERT_NE(item, nullptr) << itemText;
        ASSERT_TRUE(item->action);
        item->action();
    };
    const auto marked = [&](int pad) { return ui.pads[pad]->getMark().isNotEmpty(); };

    editor.timerCallback();
    // This menu describes the assignment at the time it was built. Later checks of the tick ask
    // for a new menu.
    const auto menu = ui.padMenu(4);
    ASSERT_NE(menuItem(menu, "Haupt"), nullptr);
    EXPECT_TRUE(menuItem(menu, "Haupt")->isTicked) << "a new instance plays every pad on the main output";
    EXPECT_FALSE(menuItem(menu, "Eigener Ausgang")->isTicked);
    EXPECT_FALSE(marked(4));

    choose(4, text("Alle Pads auf eigene Ausgänge"));
    // The outputs are a bit mask with one bit for each pad, and (1 << n) − 1 sets the lowest n
    // bits: for n = 3 that is binary 111.
    EXPECT_EQ(assignment.ownOutputs(), (1u << drum::kNumPads) - 1u);
    // No tick comes between the choice and this check: a choice made in the editor marks the cells
    // at once.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_TRUE(marked(pad)) << pad;
    EXPECT_TRUE(menuItem(ui.padMenu(4), "Eigener Ausgang")->isTicked);

    choose(7, "Haupt");
    EXPECT_FALSE(assignment.hasOwnOutput(7));
    EXPECT_FALSE(marked(7));
    EXPECT_TRUE(marked(6));

    // Each choice is a step of the history, as the editor's other edits are, and the host hears of
    // each change of the state it saves.
    struct StateChanges : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Counts the changes announced as state outside the parameters; other kinds of change
            // add nothing.
            count += details.nonParameterStateChanged ? 1 : 0;
        }
        int count = 0;
    } told;
    // Added after the first two choices, so the count starts with the undo below: two undos and
    // two redos make 4.
    multi.addListener(&told);
    auto& history = multi.getEditHistory();
    EXPECT_EQ(history.undoName(), text(drum::kPads[7].name) + " auf Haupt");
    history.undo();
    // With the newest step undone, the earlier choice for all pads is next in line, and pad 7 is
    // back on its own output.
    EXPECT_EQ(history.undoName(), text("Alle Pads auf eigene Ausgänge"));
    EXPECT_TRUE(assignment.hasOwnOutput(7));
    history.undo();
    EXPECT_EQ(assignment.ownOutputs(), 0u);
    history.redo();
    history.redo();
    // Both steps again, in their order: all bits set, then bit 7 cleared.
    EXPECT_EQ(assignment.ownOutputs(), ((1u << drum::kNumPads) - 1u) & ~(1u << 7));
    EXPECT_EQ(told.count, 4);
    choose(7, "Haupt");
    EXPECT_EQ(told.count, 4) << "choosing what is chosen changes nothing";
    // The listener is destroyed before the processor, as the later of the two locals, so it has to
    // be taken off first.
    multi.removeListener(&told);

    choose(7, "Eigener Ausgang");
    EXPECT_TRUE(assignment.hasOwnOutput(7));
    choose(0, "Alle Pads auf Haupt");
    EXPECT_EQ(assignment.ownOutputs(), 0u);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_FALSE(marked(pad)) << pad;

    // A restored state's assignment shows at the next poll.
    assignment.setOwnOutput(2, true);
    editor.timerCallback();
    EXPECT_TRUE(marked(2));
    editor.setSize(1100, 800);
    snapshot(editor, "editor_multi_own_output_1100x800");
}

TEST_F(EditorTest, OpenAndCloseWhileAudioRuns)
{
    AudioThread audio(processor);
    for (int i = 0; i < 50; ++i)
    {
        // Goes through createEditor as a host does, which returns the base type. The cast below
        // gives access to the editor's tick.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        auto* ours = dynamic_cast<TumbaloEditor*>(editor.get());
        ASSERT_NE(ours, nullptr);
        ours->timerCallback();
        ours->timerCallback();
        // JUCE expects the processor to be told before its editor is destroyed, and the pointer
        // destroys it at the end of this round.
        processor.editorBeingDeleted(editor.get());
    }
    EXPECT_EQ(audio.unsound.load(), 0);
}

TEST_F(EditorTest, FollowsAutomationProgramsAndStatesWhileAudioRuns)
{
    // Held by pointer so that the audio can be stopped before the final comparison, while the
    // editor and the processor live on.
    auto audio = std::make_unique<AudioThread>(processor);

    TumbaloEditor editor(processor);

    TumbaloEditorTestAccess ui(editor);
    juce::MemoryBlock state;
    // The state as it was before the random changes. Restoring it later moves many values at once.
    processor.getStateInformation(state);
    const auto& parameters = processor.getParameters();
    juce::Random rng(8);
    for (int round = 0; round < 300; ++round)
    {
        // Ten random parameters a round, changed between ticks while blocks are being processed.
        // The pad selection can be among them, so the editor may have to change pads as well.
        for (int k = 0; k < 10; ++k)
            parameters[rng.nextInt(parameters.size())]->setValueNotifyingHost(rng.nextFloat());
        // In 300 rounds this happens six times, at 10, 60 and so on up to 260. The state restore
        // below also happens six times, from 30 to 280, so the two do not meet in one round.
        if (round % 50 == 10)
            processor.setCurrentProgram(rng.nextInt(processor.getNumPrograms()));
        if (round % 50 == 30)
            processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        editor.timerCallback();
    }
    EXPECT_EQ(audio->unsound.load(), 0);
    // With the audio stopped, one more tick lets the editor catch up with values that will not
    // move again.
    audio.reset();
    editor.timerCallback();

    // Whatever came last, the editor shows the selected pad as the processor holds it.
    const int pad = juce::roundToInt(raw("pad"));
    // Fatal on a mismatch, because the comparisons below look up the parameters of this pad.
    ASSERT_EQ(ui.currentPad(), pad);
    for (const auto& knob : ui.knobs)
    {
        const auto* parameter = processor.getPadParameters().parameter(pad, knob->param);
        const double value = parameter->convertFrom0to1(parameter->getValue());
        // The tolerance grows with the value, since floats are coarser at large numbers: 1e-6 for
        // values up to 1, and 0.01 at 10000.
        EXPECT_NEAR(knob->slider.getValue(), value, 1e-6 * std::max(1.0, std::fabs(value))) << parameter->paramID;
    }
    const std::pair<ChoiceButtons*, drum::PadParam> rows[] = { { &ui.wave1Buttons, drum::PadParam::wave1 },
                                                               { &ui.noiseTypeButtons, drum::PadParam::noiseType },
                                                               { &ui.groupButtons, drum::PadParam::group } };
    for (const auto& [row, param] : rows)
    {
        const auto* parameter = processor.getPadParameters().parameter(pad, param);
        const int chosen = juce::roundToInt(parameter->convertFrom0to1(parameter->getValue()));
        // Exactly the chosen button is lit; a second one left on from an earlier value fails too.
        for (int i = 0; i < row->size(); ++i)
            EXPECT_EQ(row->button(i).getToggleState(), i == chosen) << parameter->paramID << " button " << i;
    }
    EXPECT_EQ(ui.kitBox.getSelectedId(), processor.getCurrentKit() + 1);
}

TEST_F(EditorTest, SurvivesSizesAHostMightSet)
{
    // Hosts have been seen to size an editor to nothing before showing it, or far beyond its limits.
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    // A size of zero would give a scale of zero, and such a transform cannot be inverted. The last
    // entry returns to the design size, where the transform has to be the identity again.
    for (auto size :
         { juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(10000, 50), juce::Point<int>(1100, 800) })
    {
        editor.setSize(size.x, size.y);
        EXPECT_FALSE(ui.content.getTransform().isSingularity()) << size.toString();
        editor.timerCallback();
        snapshot(editor, "editor_host_size");
    }
    EXPECT_EQ(editor.getWidth(), 1100);
    EXPECT_EQ(ui.content.getTransform(), juce::AffineTransform());
}

namespace
{
bool inTopRow(drum::Panel panel)
{
    return panel == drum::Panel::oscillator1 || panel == drum::Panel::oscillator2 || panel == drum::Panel::noise;
}

bool inStrikePanel(drum::Panel panel)
{
    return panel == drum::Panel::velocityResponse || panel == drum::Panel::variation;
}

// Types into a knob's value box and confirms, as a user does after clicking the value.
void typeInto(juce::Slider& slider, const juce::String& typed)
{
    // The value box of a JUCE slider is a Label among its children. The synchronous notification
    // makes the slider take over the text before this returns, so callers can check the parameter
    // straight away.
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*>(child))
        {
            box->setText(typed, juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "the knob has no value box";
}

// Names of the visible children of the canvas that overlap another visible one.
std::vector<std::string> overlaps(juce::Component& canvas)
{
    std::vector<std::string> found;
    const auto& children = canvas.getChildren();
    // Starting j after i compares each pair once. Hidden widgets are skipped, as both pages share
    // one canvas, and rectangles that merely touch, such as one ending at 500 and one starting
    // there, do not count as overlapping.
    for (int i = 0; i < children.size(); ++i)
        for (int j = i + 1; j < children.size(); ++j)
        {
            auto* a = children[i];
            auto* b = children[j];
            if (a->isVisible() && b->isVisible() && a->getBounds().intersects(b->getBounds()))
                found.push_back((a->getBounds().toString() + " / " + b->getBounds().toString()).toStdString());
        }
    return found;
}
} // namespace

TEST_F(EditorTest, TheStrikePageTakesTheTopRowsPlaceAndGivesItBack)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    editor.setSize(1100, 800);
    const auto title = [](const char* utf8) { return juce::String::fromUTF8(utf8); };
    struct PageCase
    {
        juce::TextButton* click; // null: as the editor opens
        bool strikePage;
        std::vector<juce::String> frames;
    };
    const std::vector<juce::String> soundFrames { title("OSZILLATOR 1"), title("OSZILLATOR 2"), title("GERÄUSCH"),
                                                  title("FILTER"),       title("VERSTÄRKER"),   title("AUSGANG") };
    const std::vector<juce::String> strikeFrames { title("FILTER"), title("VERSTÄRKER"), title("AUSGANG"),
                                                   title("ANSCHLAG"), title("VARIATION") };
    // The cases run in this order on one editor, each starting from the page the previous one
    // left.
    const PageCase cases[] = { { nullptr, false, soundFrames },
                               { &ui.strikePageButton, true, strikeFrames },
                               { &ui.strikePageButton, true, strikeFrames }, // clicking the lit page again
                               { &ui.soundPageButton, false, soundFrames } };
    for (const auto& c : cases)
    {
        if (c.click != nullptr)
            c.click->onClick();
        const std::string page = c.strikePage ? "Dynamik" : "Klang";
        EXPECT_EQ(ui.soundPageButton.getToggleState(), !c.strikePage) << page;
        EXPECT_EQ(ui.strikePageButton.getToggleState(), c.strikePage) << page;
        for (const auto& knob : ui.knobs)
        {
            const auto panel = drum::padParamInfo(knob->param).panel;
            // Top-row panels belong to the sound page and the two strike panels to the strike
            // page; knobs of the remaining panels show on both.
            const bool shown = inTopRow(panel) ? !c.strikePage : inStrikePanel(panel) ? c.strikePage : true;
            EXPECT_EQ(knob->slider.isVisible(), shown) << page << ": " << drum::padParamInfo(knob->param).id;
            EXPECT_EQ(knob->label.isVisible(), shown) << page << ": " << drum::padParamInfo(knob->param).id;
        }
        for (auto* row : { &ui.wave1Buttons, &ui.wave2Buttons, &ui.noiseTypeButtons })
            EXPECT_EQ(row->isVisible(), !c.strikePage) << page;
        EXPECT_TRUE(ui.filterTypeButtons.isVisible()) << page;
        EXPECT_TRUE(ui.groupButtons.isVisible()) << page;

        // The canvas frames the panels of this page and no others.
        std::vector<juce::String> frames;
        for (const auto& panel : ui.content.getPanels())
            frames.push_back(panel.title);
        // Compares titles and order, so a frame left over from the other page or drawn twice fails
        // here.
        EXPECT_EQ(frames, c.frames) << page;
        EXPECT_EQ(overlaps(ui.content), std::vector<std::string>()) << page;
    }

    // Each strike knob sits inside its own frame, the four of a panel left to right in table order.
    ui.strikePageButton.onClick();
    const auto& frames = ui.content.getPanels();
    // The indices follow the order of the strike page's frames checked above: "ANSCHLAG" is 3 and
    // "VARIATION" is 4.
    for (const auto& [panel, frameIndex] :
         { std::pair { drum::Panel::velocityResponse, 3 }, std::pair { drum::Panel::variation, 4 } })
    {
        int lastX = -1, count = 0;
        for (const auto& info : drum::kPadParamTable)
            if (info.panel == panel)
            {
                const auto& knob = ui.knobFor(info.param);
                EXPECT_TRUE(frames[static_cast<std::size_t>(frameIndex)].bounds.contains(knob.slider.getBounds()))
                    << info.id;
                EXPECT_TRUE(frames[static_cast<std::size_t>(frameIndex)].bounds.contains(knob.label.getBounds()))
                    << info.id;
                EXPECT_GT(knob.slider.getX(), lastX) << info.id;
                EXPECT_EQ(knob.label.getText(), juce::String::fromUTF8(info.label));
                lastX = knob.slider.getX();
                ++count;
            }
        // Also guards the loop itself: if no table row matched the panel, the checks inside it
        // would pass without having run.
        EXPECT_EQ(count, 4);
    }
    // The page switch sits at the design size whatever page is shown, as the other widgets do.
    EXPECT_EQ(ui.wave1Buttons.getBounds(), juce::Rectangle<int>(28, 350, 325, 24));
    EXPECT_EQ(ui.knobFor(drum::PadParam::pitch).label.getBounds(), juce::Rectangle<int>(20, 380, 85, 16));
}

TEST_F(EditorTest, StrikeKnobsEditTheSelectedPadAndEachTypedValueIsOneUndoStep)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    set("pad", 4.0f);
    editor.timerCallback();
    ui.strikePageButton.onClick();
    auto& history = processor.getEditHistory();

    // What a musician types, in the forms the value texts accept, and the value it means.
    struct Typed
    {
        drum::PadParam param;
        const char* typed;
        float value;
    };
    // The typed forms cover a decimal comma, a unit with or without meaning for the number, and a
    // typographic minus sign. Percentages are stored as fractions: "12,5 %" becomes 0.125.
    const Typed cases[] = {
        { drum::PadParam::velPitch, "-7,5", -7.5f },      { drum::PadParam::velDecay, "40 %", 0.4f },
        { drum::PadParam::velCutoff, "−1,5 Okt", -1.5f }, { drum::PadParam::velNoise, "-25 %", -0.25f },
        { drum::PadParam::varPitch, "30 Cent", 30.0f },   { drum::PadParam::varDecay, "12,5 %", 0.125f },
        { drum::PadParam::varLevel, "3 dB", 3.0f },       { drum::PadParam::varCutoff, "0,5 Okt", 0.5f },
    };
    for (const auto& c : cases)
    {
        const auto& info = drum::padParamInfo(c.param);
        const juce::String id(info.id);
        typeInto(ui.knobFor(c.param).slider, juce::String::fromUTF8(c.typed));
        EXPECT_NEAR(raw("p5_" + id), c.value, 1e-4f) << c.typed;
        EXPECT_EQ(raw("p1_" + id), 0.0f) << "another pad: " << id;
        EXPECT_EQ(history.undoName(),
                  juce::String::fromUTF8(info.name) + " auf " + juce::String::fromUTF8(drum::kPads[4].name));
    }

    // Back through the eight, one step each, last typed first.
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c)
    {
        const juce::String id(drum::padParamInfo(c->param).id);
        ASSERT_TRUE(history.canUndo());
        history.undo();
        EXPECT_EQ(raw("p5_" + id), 0.0f) << id;
        // The knob follows the undo without a tick in between.
        EXPECT_DOUBLE_EQ(ui.knobFor(c->param).slider.getValue(), 0.0) << id;
    }
    // Nothing is left after eight undos, so selecting the pad and changing the page added no steps
    // of their own.
    EXPECT_FALSE(history.canUndo());
    // With everything undone, redo brings back the oldest step, which is the first value typed.
    history.redo();
    EXPECT_NEAR(raw("p5_velPitch"), -7.5f, 1e-4f);

    // Another pad: the knobs follow it, host changes included, and leave pad 5 as it is.
    set("pad", 7.0f);
    set("p8_varLevel", 4.5f);
    // Both the new pad and the value set from outside reach the knobs on this tick. The edit below
    // depends on it to land on pad 7, whose ids begin with "p8_".
    editor.timerCallback();
    EXPECT_DOUBLE_EQ(ui.knobFor(drum::PadParam::velPitch).slider.getValue(), 0.0);
    EXPECT_NEAR(ui.knobFor(drum::PadParam::varLevel).slider.getValue(), 4.5, 1e-4);
    ui.knobFor(drum::PadParam::velNoise).slider.setValue(0.5, juce::sendNotificationSync);
    EXPECT_NEAR(raw("p8_velNoise"), 0.5f, 1e-4f);
    EXPECT_EQ(raw("p5_velNoise"), 0.0f);
    EXPECT_NEAR(raw("p5_velPitch"), -7.5f, 1e-4f);
}

TEST_F(EditorTest, SnapshotOfTheStrikePage)
{
    TumbaloEditor editor(processor);
    TumbaloEditorTestAccess ui(editor);
    editor.setSize(1100, 800);
    // The snare with all four velocity settings, so the display shows its soft strike as well.
    set("pad", 2.0f);
    set("p3_velPitch", 5.0f);
    set("p3_velDecay", 0.5f);
    set("p3_velCutoff", 2.0f);
    set("p3_velNoise", 0.5f);
    editor.timerCallback();
    ui.strikePageButton.onClick();
    const auto strikePage = snapshot(editor, "editor_dynamik_1100x800");
    // Where the sound page has the second oscillator's yellow accent, the strike page has the
    // orange of "ANSCHLAG"; the output's accent stays.
    expectColourNear(strikePage.getPixelAt(475, 322 + 2), orvani::palette::orange, 10, "ANSCHLAG accent");
    expectColourNear(strikePage.getPixelAt(555 + 100, 322 + 2), orvani::palette::lightBlue, 10, "VARIATION accent");
    expectColourNear(strikePage.getPixelAt(703 + 100, 488 + 2), orvani::palette::brightBlue, 10, "AUSGANG accent");
    EXPECT_TRUE(ui.soundDisplay.picture().hasSoftStrike());

    ui.soundPageButton.onClick();
    juce::Image soundPage(juce::Image::ARGB, 1100, 800, true);
    {
        // The drawing context is closed by the end of this block, before the image's pixels are
        // read.
        juce::Graphics g(soundPage);
        editor.paintEntireComponent(g, true);
    }
    expectColourNear(soundPage.getPixelAt(475, 322 + 2), orvani::palette::yellow, 10, "OSZILLATOR 2 accent");
}
