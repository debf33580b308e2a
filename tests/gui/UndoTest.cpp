/*
 * Drives the processor and its editor directly and checks what the edit history records, restores
 * and forgets. Edits enter through the editor's own controls, by callbacks and made-up mouse
 * events, and the results are read back from the processor as raw parameter values. The tests call
 * timerCallback() themselves where the editor has to catch up with the processor.
 */
#include "EditorTestAccess.h"
#include "GestureCounter.h"

#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What typing a value into a knob's text box does: one change inside a drag notification.
void type(juce::Slider& slider, double value)
{
    // The drag starts here and ends when this object goes out of scope, so the synchronous change
    // lands between the two.
    const juce::Slider::ScopedDragNotification typing(slider);
    slider.setValue(value, juce::sendNotificationSync);
}

// The press point is fixed at y = 40 whatever y is passed, so a drag to y = -20 reads as 60 pixels
// upwards from the press.
juce::MouseEvent mouseAt(juce::Component& component, float x, float y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> position(x, y);
    return juce::MouseEvent(source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, juce::Time::getCurrentTime(), { x, 40.0f },
                            juce::Time::getCurrentTime(), 1, false);
}
} // namespace

class UndoTest : public testing::Test
{
protected:
    // Every parameter's value in its own units, as the engine reads it.
    std::vector<float> values()
    {
        std::vector<float> all;
        for (auto* parameter : processor.getParameters())
            all.push_back(processor.getParameterState()
                              .getRawParameterValue(dynamic_cast<juce::RangedAudioParameter*>(parameter)->paramID)
                              ->load());
        return all;
    }

    void hostSets(const juce::String& id, float normalised)
    {
        // setValue() is the call a host makes; unlike setValueNotifyingHost() it does not report
        // back to the host.
        processor.getParameterState().getParameter(id)->setValue(normalised);
    }

    // The members below refer to the processor, so it has to be declared first: it is built before
    // them and destroyed after them.
    TumbaloProcessor processor;
    TumbaloEditor editor { processor };
    TumbaloEditorTestAccess ui { editor };
    EditHistory& history = processor.getEditHistory();
};

// Edits of every kind, then undo and redo interleaved: after each, exactly the values of then.
TEST_F(UndoTest, EveryKindOfEditIsOneStepAndComesBackExactly)
{
    processor.getPadSelection().select(2);
    editor.timerCallback();
    ASSERT_FALSE(history.canUndo()) << "selecting a pad is not an edit";
    // states[0] is the start and states[i + 1] the values after edits[i].
    std::vector<std::vector<float>> states { values() };

    struct Edit
    {
        const char* name;
        std::function<void()> make;
    };
    auto& cutoff = ui.knobFor(drum::PadParam::cutoff).slider;
    auto& decay = ui.knobFor(drum::PadParam::decay).slider;
    // The kit change must stay the fourth entry, because the undo loop below counts on it. In the
    // last name the literal is split after \xbc, since the c that follows would be read as another
    // hex digit.
    const Edit edits[] = {
        { "Cutoff auf Snare", [&] { type(cutoff, 700.0); } },
        { "Zufall auf Snare", [&] { ui.diceButton.onClick(); } },
        { "Abfall auf Snare",
          [&] { // one drag through several values
              decay.mouseDown(mouseAt(decay, 40.0f, 40.0f));
              for (float y : { 30.0f, 10.0f, -20.0f })
                  decay.mouseDrag(mouseAt(decay, 40.0f, y));
              decay.mouseUp(mouseAt(decay, 40.0f, -20.0f));
          } },
        { "Kit Techno", [&] { ui.kitBox.setSelectedId(2, juce::sendNotificationSync); } },
        { "Filtertyp auf Snare", [&] { ui.filterTypeButtons.button(2).onClick(); } },
        { juce::CharPointer_UTF8("Zur\xc3\xbc"
                                 "cksetzen auf Snare"),
          [&] { ui.resetButton.onClick(); } },
    };
    for (const Edit& edit : edits)
    {
        edit.make();
        states.push_back(values());
        // An edit without effect would let the undo check for its step pass without proving
        // anything.
        ASSERT_NE(states.back(), states[states.size() - 2]) << edit.name << " changed nothing";
        EXPECT_EQ(history.undoName(), juce::String::fromUTF8(edit.name));
    }
    editor.timerCallback();
    EXPECT_EQ(ui.undoButton.getTooltip(), juce::String::fromUTF8("Rückgängig: Zurücksetzen auf Snare"));

    // Back to the start, step by step; forward two; a new edit drops what was left to redo.
    for (std::size_t step = states.size() - 1; step > 0; --step)
    {
        // With six edits, step 6 undoes the reset and must give states[5]. Steps 6 and 5 leave the
        // kit change in place, so Techno is expected; step 4 undoes it, and from there on it is
        // the first kit.
        history.undo();
        ASSERT_EQ(values(), states[step - 1]) << "undoing " << edits[step - 1].name;
        // Undoing the kit brings back the kit the pads came from, as well as their values.
        EXPECT_EQ(processor.getKitName(), step > 4 ? "Techno" : "Analog-Klassik") << edits[step - 1].name;
        EXPECT_EQ(processor.getCurrentProgram(), step > 4 ? 1 : 0);
    }
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(processor.getKitOrigin().isEdited()) << "all the way back";
    history.redo();
    history.redo();
    EXPECT_EQ(values(), states[2]);
    EXPECT_EQ(history.redoName(), "Abfall auf Snare");
    type(cutoff, 5000.0);
    EXPECT_FALSE(history.canRedo());
    history.undo();
    EXPECT_EQ(values(), states[2]);
}

TEST_F(UndoTest, UndoTellsTheHostAndTheButtonsAndKeysFollow)
{
    editor.timerCallback();
    EXPECT_FALSE(ui.undoButton.isEnabled());
    EXPECT_FALSE(ui.redoButton.isEnabled());

    ui.diceButton.onClick();
    editor.timerCallback();
    EXPECT_TRUE(ui.undoButton.isEnabled());
    EXPECT_FALSE(ui.redoButton.isEnabled());

    // Attached only around the undo, so that gestures from the dice do not count.
    GestureCounter counter;
    processor.addListener(&counter);
    // No timerCallback() follows the key presses, so the buttons have to be up to date as soon as
    // keyPressed() returns.
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
    processor.removeListener(&counter);
    EXPECT_GT(counter.gestures, 0) << "the host hears the values go back";
    EXPECT_FALSE(ui.undoButton.isEnabled());
    EXPECT_TRUE(ui.redoButton.isEnabled());
    EXPECT_EQ(ui.redoButton.getTooltip(), "Wiederholen: Zufall auf Bassdrum");

    EXPECT_TRUE(editor.keyPressed(juce::KeyPress('y', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE(ui.undoButton.isEnabled());
    EXPECT_TRUE(editor.keyPressed(
        juce::KeyPress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('z', 0, 0))) << "a plain z plays the keyboard";
}

TEST_F(UndoTest, TheHostsChangesMakeNoStepsAndProgramsAndStatesForgetThem)
{
    hostSets("p4_cutoff", 0.2f);
    hostSets("gain", 0.9f);
    processor.getParameterState().getParameter("p5_pan")->setValueNotifyingHost(0.1f);
    EXPECT_FALSE(history.canUndo()) << "automation is the host's";

    type(ui.knobFor(drum::PadParam::pitch).slider, 300.0);
    ASSERT_TRUE(history.canUndo());
    processor.setCurrentProgram(3);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());

    ui.diceButton.onClick();
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    ASSERT_TRUE(history.canUndo());
    // The restored state equals the current one, yet loading it still clears the history; saving
    // it, checked just above, does not.
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FALSE(history.canUndo());
}

TEST_F(UndoTest, TheHistoryKeepsTheLatestHundredSteps)
{
    auto& level = ui.knobFor(drum::PadParam::level).slider;
    for (int i = 0; i < 120; ++i)
        type(level, -30.0 + 0.2 * i);
    int undone = 0;
    while (history.canUndo())
    {
        history.undo();
        ++undone;
    }
    EXPECT_EQ(undone, static_cast<int>(EditHistory::kMaxSteps));
    // 120 edits less 100 undone leaves the first 20, so the value is that of i = 19: -30 + 3.8 =
    // -26.2.
    EXPECT_NEAR(processor.getParameterState().getRawParameterValue("p1_level")->load(), -30.0f + 0.2f * 19.0f, 1e-4f);
}
