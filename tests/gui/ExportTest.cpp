/*
 * Exports pads and kits through a real editor and reads the written WAV files back to check
 * length, rate and bit depth. Starting an export only sets it going; its outcome arrives later on
 * the message thread, so the fixture's tests run the message loop by hand until the editor
 * reports, and only then look at the files. The settings tests follow a choice from the panel into
 * a settings file and on into the next editor's offer, and check that unusable contents fall back
 * to the defaults.
 */
#include "EditorTestAccess.h"

#include "dsp/OfflineStrike.h"
#include "gui/ExportDialog.h"
#include "plugin/TumbaloProcessor.h"
#include "render/KitExport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace juce
{
// The framework's own step of its message loop; its public loop needs modal loops built in.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Delivers what is waiting on the message thread's queue, then pauses briefly.
void runMessageLoop(int milliseconds)
{
    // Passing true makes the call return false once the queue is empty instead of blocking, which
    // ends the loop. The sleep after it gives the background export time to work.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    juce::Thread::sleep(milliseconds);
}

class EditorExport : public testing::Test
{
protected:
    void SetUp() override
    {
        access.collectMessages(messages);
        access.rememberExportChoicesIn(settings.getFile());
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Runs the message loop until the editor has told something, as the user would wait.
    bool waitForMessage()
    {
        // Up to 600 rounds of 50 ms, so at least 30 seconds pass before a missing message fails
        // the test. A message that is already there ends the wait at once.
        for (int i = 0; i < 600 && messages.isEmpty(); ++i)
            runMessageLoop(50);
        return !messages.isEmpty();
    }

    TumbaloProcessor processor;
    TumbaloEditor editor { processor };
    TumbaloEditorTestAccess access { editor };
    juce::StringArray messages;
    // createTempFile only picks an unused name. A test that begins with a single pad has to create
    // the folder itself, whereas a kit export makes its own.
    juce::File folder = juce::File::createTempFile("editor-export");
    juce::TemporaryFile settings { ".settings" };
};

int bitsOf(const juce::File& file)
{
    juce::WavAudioFormat format;
    // release hands the stream to createReaderFor, and true lets it delete the stream when the
    // header cannot be read. The reader is then null and the depth counts as 0, which matches no
    // expected value.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    return reader != nullptr ? static_cast<int>(reader->bitsPerSample) : 0;
}
} // namespace

TEST_F(EditorExport, APadIsWrittenInTheBackgroundAndTheEditorSaysSo)
{
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("Meine Snare.wav");
    ASSERT_TRUE(access.startPadExport(drum::snare, file));
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(messages[0].contains("ist geschrieben")) << messages[0];

    // Not yet prepared by a host: 48 kHz; the strike as long as it sounds.
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    // Renders the strike offline just to count its samples, hence the empty callback. The limit is
    // 13 seconds, 48000 * 13 = 624000 samples, and the file has to match the count exactly.
    const auto length = drum::renderStrike(processor.getPadParameters().record(drum::snare), {}, 48000L * 13,
                                           [](float, float, float, const drum::Voice&) {});
    EXPECT_EQ(reader->lengthInSamples, length.samples);
}

TEST_F(EditorExport, AKitIsWrittenAsAFolderAtTheHostsRate)
{
    processor.setRateAndBufferSizeDetails(44100.0, 256); // as a host does before preparing
    processor.prepareToPlay(44100.0, 256);
    processor.loadKit(3);
    ASSERT_TRUE(access.startKitExport(folder));
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(messages[0].contains(juce::String::fromUTF8("Die zwölf Pads"))) << messages[0];
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*.wav").size(), drum::kNumPads);
    EXPECT_TRUE(folder.getChildFile(kitexport::sfzFileName(processor.getKitName())).existsAsFile());

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(
        folder.getChildFile(kitexport::padFileName(drum::cymbal)).createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 44100.0);
}

TEST_F(EditorExport, AFailedExportIsToldWithWhatToDo)
{
    // With a plain file at the folder's path, Bassdrum.wav below it cannot be created. The start
    // still succeeds, because the failure only shows once the export tries to write, and it
    // arrives as a message.
    ASSERT_TRUE(folder.replaceWithText("a file where a folder should be"));
    ASSERT_TRUE(access.startPadExport(drum::bassdrum, folder.getChildFile("Bassdrum.wav")));
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(messages[0].contains(juce::String::fromUTF8("ließ sich nicht schreiben"))) << messages[0];
    // The failed export must not remove or replace what stood in its way.
    EXPECT_TRUE(folder.existsAsFile());
}

// Stands outside the fixture because the editor has to be destroyed in the middle of the test. The
// processor and messages are declared outside the inner scope and outlive the editor, so a late
// callback would be recorded and fail the test.
TEST(EditorExportClosing, AnEditorClosedDuringAnExportStopsItAndIsNotCalledBack)
{
    TumbaloProcessor processor;
    const auto folder = juce::File::createTempFile("editor-export-closed");
    juce::StringArray messages;
    {
        TumbaloEditor editor(processor);
        TumbaloEditorTestAccess access(editor);
        access.collectMessages(messages);
        ASSERT_TRUE(access.startKitExport(folder, {}));
        // Checked right after the start, to be sure that the closing brace below interrupts a
        // running export.
        EXPECT_TRUE(access.isExporting());
    }
    // Ten rounds of 20 ms give a callback that was already queued the chance to arrive.
    for (int i = 0; i < 10; ++i)
        runMessageLoop(20);
    EXPECT_TRUE(messages.isEmpty());
    // Stopped between pads: whatever was written is whole, and the kit's SFZ did not come.
    EXPECT_LT(folder.findChildFiles(juce::File::findFiles, false, "*.wav").size(), drum::kNumPads);
    folder.deleteRecursively();
}

// What the user chose in the dialog reaches the files: format, rate and room.
TEST_F(EditorExport, TheChoiceMadeInTheDialogIsWhatIsWritten)
{
    ExportChoice choice;
    choice.format = wavoutput::Format::s16;
    choice.sampleRate = 44100.0;
    // Taken before withRoom is set, so the two exports differ in the room alone and their cymbal
    // lengths can be compared.
    const auto dry = choice.options();
    choice.withRoom = true;
    ASSERT_TRUE(access.startKitExport(folder, choice.options()));
    ASSERT_TRUE(waitForMessage());
    const auto cymbal = folder.getChildFile(kitexport::padFileName(drum::cymbal));
    EXPECT_EQ(bitsOf(cymbal), 16);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(cymbal.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 44100.0);
    const auto withRoom = reader->lengthInSamples;
    reader.reset();

    // Without this, waitForMessage would find the kit's message and return before the second
    // export is done.
    messages.clear();
    ASSERT_TRUE(access.startPadExport(drum::cymbal, folder.getChildFile("trocken.wav"), dry));
    ASSERT_TRUE(waitForMessage());
    std::unique_ptr<juce::AudioFormatReader> dryReader(
        format.createReaderFor(folder.getChildFile("trocken.wav").createInputStream().release(), true));
    ASSERT_NE(dryReader, nullptr);
    // 4410 samples are 0.1 s at 44100 Hz, so a difference of a few samples does not pass for a
    // room tail.
    EXPECT_LT(dryReader->lengthInSamples + 4410, withRoom) << "the room rings on after the dry strike";
}

TEST_F(EditorExport, APadLoweredForHeadroomSaysByHowMuch)
{
    processor.loadKit(0); // its bass drum peaks above full scale
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(access.startPadExport(drum::bassdrum, folder.getChildFile("Bassdrum.wav")));
    ASSERT_TRUE(waitForMessage());
    // The German text has a decimal comma; 0.3 dB less is a gain of about 0.966.
    EXPECT_TRUE(messages[0].contains(juce::String::fromUTF8("0,3 dB leiser als im Plug-in"))) << messages[0];
}

// The dialog offers the last choice; the first time, 24 bit and dry at the host's rate.
TEST_F(EditorExport, TheLastChoiceIsOfferedAgainAndFirstTheHostsRate)
{
    processor.setRateAndBufferSizeDetails(88200.0, 256);
    auto offered = access.exportOptions();
    EXPECT_EQ(offered.format, wavoutput::Format::s24);
    EXPECT_EQ(offered.sampleRate, 88200.0);
    EXPECT_FALSE(offered.withRoom);

    // Nothing has been saved yet, so load gives the defaults with the rate passed in, and the
    // panel starts from the same offer as the editor.
    ExportChoicePanel panel(ExportSettings(settings.getFile()).load(88200.0));
    // Index 2 is 32 bit float, and index 0 of the rates is 44100 Hz, in the order the panel test
    // below pins down.
    panel.formatBox.setSelectedItemIndex(2);
    panel.rateBox.setSelectedItemIndex(0);
    panel.roomToggle.setToggleState(true, juce::dontSendNotification);
    ASSERT_TRUE(ExportSettings(settings.getFile()).save(panel.choice()));

    // Another editor, as when the plug-in window is opened again.
    TumbaloEditor again(processor);
    TumbaloEditorTestAccess againAccess(again);
    // The new editor must be pointed at the same file before it is asked, or the saved choice
    // would not be the one it reads.
    againAccess.rememberExportChoicesIn(settings.getFile());
    offered = againAccess.exportOptions();
    EXPECT_EQ(offered.format, wavoutput::Format::f32);
    EXPECT_EQ(offered.sampleRate, 44100.0);
    EXPECT_TRUE(offered.withRoom);
}

TEST(ExportChoicePanel, ShowsTheChoiceInGermanAndOffersAnUnusualHostRate)
{
    ExportChoice initial;
    initial.format = wavoutput::Format::s16;
    // 192000 is not among the four rates otherwise listed, so the box gets a fifth entry at the
    // end.
    initial.sampleRate = 192000.0;
    initial.withRoom = true;
    ExportChoicePanel panel(initial);
    EXPECT_EQ(panel.formatBox.getText(), "16 Bit");
    EXPECT_EQ(panel.rateBox.getText(), "192000 Hz");
    EXPECT_EQ(panel.roomToggle.getButtonText(), "Mit Raum");
    juce::StringArray formats, rates;
    for (int i = 0; i < panel.formatBox.getNumItems(); ++i)
        formats.add(panel.formatBox.getItemText(i));
    for (int i = 0; i < panel.rateBox.getNumItems(); ++i)
        rates.add(panel.rateBox.getItemText(i));
    // The order counts as well as the texts, since entries are also picked by index.
    EXPECT_EQ(formats.joinIntoString("|"), "24 Bit|16 Bit|32 Bit Gleitkomma");
    EXPECT_EQ(rates.joinIntoString("|"), "44100 Hz|48000 Hz|88200 Hz|96000 Hz|192000 Hz");
    const auto chosen = panel.choice();
    EXPECT_EQ(chosen.format, wavoutput::Format::s16);
    EXPECT_EQ(chosen.sampleRate, 192000.0);
    EXPECT_TRUE(chosen.withRoom);
}

TEST(ExportSettings, AFileThatIsNotOursOrOutOfRangeGivesTheDefaults)
{
    const juce::TemporaryFile file(".settings");
    // The first content is not XML at all. The second parses, but its format is unknown and its
    // rate too high, so both values fall back.
    for (const char* content : { "kein XML", R"(<?xml version="1.0"?><PROPERTIES><VALUE name="format" val="mp3"/>
<VALUE name="sampleRate" val="1000000"/><VALUE name="withRoom" val="1"/></PROPERTIES>)" })
    {
        ASSERT_TRUE(file.getFile().replaceWithText(content));
        const auto loaded = ExportSettings(file.getFile()).load(48000.0);
        EXPECT_EQ(loaded.format, wavoutput::Format::s24) << content;
        EXPECT_EQ(loaded.sampleRate, 48000.0) << content;
    }
    // A settings folder that cannot be made is told by save, not thrown.
    const juce::TemporaryFile blocker;
    // A plain file cannot have children, so the settings path below it cannot be written.
    ASSERT_TRUE(blocker.getFile().replaceWithText("a file where the folder should be"));
    EXPECT_FALSE(ExportSettings(blocker.getFile().getChildFile("Export.settings")).save({}));
}
