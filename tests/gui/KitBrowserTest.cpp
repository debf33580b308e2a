/*
 * Drives the kit browser and the editor's pad actions with real processors and kit files, then
 * checks what the processor holds. Two user kits stand beside the factory ones, and each has one
 * cutoff for all its pads, so reading a single pad tells which kit is loaded. Where a test adds or
 * deletes a kit file, it calls rescan before it uses the browser again. A refused file is reported
 * through onProblem and does not become the loaded kit. The second fixture carries single pads
 * between two processors, by copying and by file.
 */
#include "EditorTestAccess.h"
#include "Snapshot.h"
#include "TemporaryLibrary.h"

#include "gui/KitBrowser.h"
#include "kit/FactoryKits.h"
#include "model/ParameterLayout.h"
#include "plugin/TumbaloProcessor.h"

namespace
{
// A kit whose pads are the first factory kit's with cutoffs of their own, to tell kits apart.
std::string kitText(const std::string& name, float cutoff)
{
    kitfile::Kit kit { name, {} };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        // The cast is there because std containers index with size_t while pads are counted in
        // int. Only the cutoff is then replaced, so the kits differ in nothing else but their
        // name.
        kit.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(0, pad);
        kit.pads[static_cast<std::size_t>(pad)].cutoff = cutoff;
    }
    return kitfile::writeKit(kit);
}
} // namespace

class KitBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The files have to be in place before rescan, which is what makes the browser list them.
        temporary.addKitFile("A Kit.json", kitText("A Kit", 1111.0f));
        temporary.addKitFile("B Kit.json", kitText("B Kit", 2222.0f));
        browser.rescan();
        browser.onProblem = [this](const juce::String&, const juce::String& message) { problems.add(message); };
    }

    float cutoff(int pad) const { return processor.getPadParameters().record(pad).cutoff; }

    // Declared first, so the library exists before the processor and the browser are built and is
    // destroyed after them.
    TemporaryLibrary temporary;
    TumbaloProcessor processor;
    KitBrowser browser { processor };
    juce::StringArray problems;
};

TEST_F(KitBrowserTest, StepsThroughFactoryThenUserKitsAndWraps)
{
    // Kit 4 is the last factory kit, so one step forward already crosses into the user kits. It is
    // loaded past the browser, which has to take its position from the processor.
    processor.loadKit(4);
    struct Step
    {
        int direction;
        const char* kit;
        float cutoff; // of pad 1: the user kits' own, or the factory kit's
    };
    // Forward from kit 4 come A Kit, B Kit and, wrapping, the first factory kit. The way back
    // wraps from there to B Kit and ends on kit 4, Grundklang, where it began.
    const Step steps[] = { { 1, "A Kit", 1111.0f },  { 1, "B Kit", 2222.0f },  { 1, "Analog-Klassik", 3500.0f },
                           { -1, "B Kit", 2222.0f }, { -1, "A Kit", 1111.0f }, { -1, "Grundklang", 12000.0f } };
    for (const Step& step : steps)
    {
        browser.step(step.direction);
        EXPECT_EQ(processor.getKitName(), step.kit);
        EXPECT_EQ(browser.box().getText(), step.kit);
        EXPECT_EQ(cutoff(0), step.cutoff) << step.kit;
        EXPECT_FALSE(processor.getKitOrigin().isEdited()) << step.kit;
    }
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(KitBrowserTest, TheBoxListsUserKitsAndARefusedOneChangesNothing)
{
    temporary.addKitFile("Kaputt.json", R"({"format": "tumbalo-kit", "version": 7})");
    browser.rescan();
    // The two kits from SetUp and the file of version 7 make three. A file that is refused when
    // chosen is still listed by its name.
    ASSERT_EQ(browser.box().getNumItems(), drum::kNumKits + 3);
    EXPECT_EQ(browser.box().getItemText(drum::kNumKits), "A Kit");
    EXPECT_EQ(browser.box().getItemText(drum::kNumKits + 2), "Kaputt");

    // sendNotificationSync runs the box's change handler before the call returns, so the next line
    // already sees the loaded kit.
    browser.box().setSelectedItemIndex(drum::kNumKits + 1, juce::sendNotificationSync);
    EXPECT_EQ(processor.getKitName(), "B Kit");
    EXPECT_EQ(cutoff(11), 2222.0f);

    browser.box().setSelectedItemIndex(drum::kNumKits + 2, juce::sendNotificationSync);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("neueren Version")) << problems[0];
    EXPECT_EQ(processor.getKitName(), "B Kit");
    EXPECT_EQ(cutoff(11), 2222.0f);
    EXPECT_EQ(browser.box().getText(), "B Kit") << "the box goes back to what is loaded";

    // A user kit whose file went away is still named.
    temporary.library.kitFolder().getChildFile("B Kit.json").deleteFile();
    browser.rescan();
    EXPECT_EQ(browser.box().getText(), "B Kit");
    // Kaputt.json is still in the folder, yet the step ends at the first factory kit and not on
    // the refused file.
    browser.step(1);
    EXPECT_EQ(processor.getKitName(), "Analog-Klassik");
}

TEST_F(KitBrowserTest, SteppingPassesARefusedFile)
{
    // By name this file sorts between A Kit and B Kit, and its content is not JSON. From kit 4 the
    // first step gives A Kit; the second meets this file, reports it once and goes on to B Kit.
    temporary.addKitFile("AB Kit.json", "kaputt");
    browser.rescan();
    processor.loadKit(4);
    browser.step(1);
    ASSERT_EQ(processor.getKitName(), "A Kit");
    browser.step(1);
    EXPECT_EQ(processor.getKitName(), "B Kit");
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("JSON")) << problems[0];
}

// A restored session's user kit: its file tells what is edited and what a reset gives.
TEST_F(KitBrowserTest, ARestoredUserKitComparesWithItsFile)
{
    browser.box().setSelectedItemIndex(drum::kNumKits, juce::sendNotificationSync);
    ASSERT_EQ(processor.getKitName(), "A Kit");
    // The value is normalised to 0..1, not in Hz. Ids count pads from 1, so p1 is pad 0 in the
    // calls below, and its cutoff now differs from the kit's 1111.
    processor.getParameterState().getParameter("p1_cutoff")->setValueNotifyingHost(0.9f);
    juce::MemoryBlock state;
    processor.getStateInformation(state);

    TumbaloProcessor later;
    later.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    KitBrowser laterBrowser { later };
    // The restored processor knows its kit by name; refresh is what brings in the pads from the
    // kit's file to compare with.
    laterBrowser.refresh();
    EXPECT_EQ(later.getKitName(), "A Kit");
    // The kit's pad has the file's cutoff, not the edited one that came with the session.
    EXPECT_EQ(later.getKitOrigin().kitPad(0).cutoff, 1111.0f);
    EXPECT_TRUE(later.getKitOrigin().isEdited());
    // Applying the kit's own pad is a reset. Pad 0 was the only one changed, so the kit counts as
    // unedited again.
    later.getPadParameters().apply(0, later.getKitOrigin().kitPad(0));
    EXPECT_FALSE(later.getKitOrigin().isEdited());

    // The same session restored again asks the file again.
    later.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    laterBrowser.refresh();
    EXPECT_EQ(later.getKitOrigin().kitPad(0).cutoff, 1111.0f);
    EXPECT_FALSE(later.getKitOrigin().wantsUserKitPads());
}

TEST_F(KitBrowserTest, SavesThePadsAsAUserKitAndAsksBeforeReplacing)
{
    processor.loadKit(2);
    // Puts pad 3 of factory kit 3 into kit 2, so what gets saved is a mix that no factory kit
    // holds.
    processor.getPadParameters().apply(3, drum::factoryPad(3, 3));
    ASSERT_TRUE(processor.getKitOrigin().isEdited());

    // The second argument permits replacing an existing file. After a save the current pads are
    // the kit, so nothing counts as edited.
    EXPECT_EQ(browser.save("Mein Kit", false), SoundLibrary::Saved::saved);
    EXPECT_EQ(processor.getKitName(), "Mein Kit");
    EXPECT_FALSE(processor.getKitOrigin().isEdited());
    EXPECT_EQ(browser.box().getText(), "Mein Kit");

    const auto file = temporary.library.kitFileFor("Mein Kit");
    const auto loaded = SoundLibrary::readKit(file);
    ASSERT_TRUE(loaded.content.has_value()) << loaded.message;
    // Compared without tolerance: writing the kit and reading it back must not change a single
    // setting.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_TRUE(loaded.content->pads[static_cast<std::size_t>(pad)] == processor.getPadParameters().record(pad))
            << pad;

    const auto before = file.loadFileAsString();
    processor.loadKit(0);
    // Without permission the file keeps its text and the processor keeps the kit it had, name
    // included.
    EXPECT_EQ(browser.save("Mein Kit", false), SoundLibrary::Saved::exists);
    EXPECT_EQ(file.loadFileAsString(), before);
    EXPECT_EQ(processor.getKitName(), "Analog-Klassik");
    EXPECT_EQ(browser.save("Mein Kit", true), SoundLibrary::Saved::saved);
    EXPECT_NE(file.loadFileAsString(), before);
}

TEST_F(KitBrowserTest, ControlsInTheEditorsLook)
{
    OrvaniLookAndFeel lookAndFeel;
    browser.setLookAndFeel(&lookAndFeel);
    browser.setSize(392, 30);
    const auto image = snapshot(browser, "kit_browser");
    // The buttons' faint face over the navy, and the box's navy with its mid-blue outline.
    const auto face = over(orvani::palette::navy, orvani::palette::white.withAlpha(static_cast<juce::uint8>(0x14)));
    expectColourNear(image.getPixelAt(6, 15), face, 12, "left arrow face");
    expectColourNear(image.getPixelAt(386, 6), face, 12, "save button face");
    expectColourNear(image.getPixelAt(150, 15), orvani::palette::navy, 12, "inside the box");
    // lookAndFeel is local while the browser belongs to the fixture and lives longer, so it has to
    // be detached before the test returns.
    browser.setLookAndFeel(nullptr);
}

class PadActionTest : public testing::Test
{
protected:
    TemporaryLibrary temporary;
    TumbaloProcessor first, second;
};

TEST_F(PadActionTest, CopyAndPasteBetweenTwoInstances)
{
    first.loadKit(3);
    TumbaloEditor editorA(first), editorB(second);
    TumbaloEditorTestAccess a(editorA), b(editorB);
    const auto clap = second.getPadParameters().record(drum::clap);
    // The source and the target are different pads, so the copy must carry the sound without its
    // place in the kit.
    a.copyPad(drum::cowbell);
    b.pastePad(drum::snare);
    EXPECT_TRUE(second.getPadParameters().record(drum::snare) == first.getPadParameters().record(drum::cowbell));
    EXPECT_TRUE(second.getPadParameters().record(drum::clap) == clap) << "only the pad pasted onto";
    EXPECT_TRUE(second.getKitOrigin().isEdited());
}

TEST_F(PadActionTest, PadFilesCarryOnePadToAnotherInstance)
{
    first.loadKit(1);
    TumbaloEditor editorA(first), editorB(second);
    TumbaloEditorTestAccess a(editorA), b(editorB);
    // savePadFile is given no name, so the one expected in the text below can only come from the
    // file's.
    const auto file = temporary.library.padFileFor("Techno Snare");
    ASSERT_TRUE(a.savePadFile(drum::snare, file));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("\"format\": \"tumbalo-pad\"")) << text;
    EXPECT_TRUE(text.contains("\"name\": \"Techno Snare\"")) << text;

    ASSERT_TRUE(b.loadPadFile(drum::tomLow, file));
    EXPECT_TRUE(second.getPadParameters().record(drum::tomLow) == first.getPadParameters().record(drum::snare));
    EXPECT_EQ(second.getPadSelection().current(), drum::tomLow) << "the loaded pad is the selected one";

    // A kit file is not a pad file: refused with a message, nothing changes.
    juce::StringArray problems;
    // Collected only from here on, so the one problem counted below belongs to the kit file.
    b.collectMessages(problems);
    const auto kitFile = temporary.addKitFile("Kit.json", kitText("Kit", 500.0f));
    const auto before = second.getPadParameters().record(drum::cymbal);
    EXPECT_FALSE(b.loadPadFile(drum::cymbal, kitFile));
    EXPECT_TRUE(second.getPadParameters().record(drum::cymbal) == before);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("keine Pad-Datei")) << problems[0];
}
