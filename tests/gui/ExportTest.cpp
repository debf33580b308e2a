#include "EditorTestAccess.h"

#include "dsp/OfflineStrike.h"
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
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    juce::Thread::sleep(milliseconds);
}

class EditorExport : public testing::Test
{
protected:
    void SetUp() override { access.collectMessages(messages); }
    void TearDown() override { folder.deleteRecursively(); }

    // Runs the message loop until the editor has told something, as the user would wait.
    bool waitForMessage()
    {
        for (int i = 0; i < 600 && messages.isEmpty(); ++i)
            runMessageLoop(50);
        return !messages.isEmpty();
    }

    TumbaloProcessor processor;
    TumbaloEditor editor { processor };
    TumbaloEditorTestAccess access { editor };
    juce::StringArray messages;
    juce::File folder = juce::File::createTempFile("editor-export");
};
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
    ASSERT_TRUE(folder.replaceWithText("a file where a folder should be"));
    ASSERT_TRUE(access.startPadExport(drum::bassdrum, folder.getChildFile("Bassdrum.wav")));
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(messages[0].contains(juce::String::fromUTF8("ließ sich nicht schreiben"))) << messages[0];
    EXPECT_TRUE(folder.existsAsFile());
}

TEST(EditorExportClosing, AnEditorClosedDuringAnExportStopsItAndIsNotCalledBack)
{
    TumbaloProcessor processor;
    const auto folder = juce::File::createTempFile("editor-export-closed");
    juce::StringArray messages;
    {
        TumbaloEditor editor(processor);
        TumbaloEditorTestAccess access(editor);
        access.collectMessages(messages);
        ASSERT_TRUE(access.startKitExport(folder));
        EXPECT_TRUE(access.isExporting());
    }
    for (int i = 0; i < 10; ++i)
        runMessageLoop(20);
    EXPECT_TRUE(messages.isEmpty());
    // Stopped between pads: whatever was written is whole, and the kit's SFZ did not come.
    EXPECT_LT(folder.findChildFiles(juce::File::findFiles, false, "*.wav").size(), drum::kNumPads);
    folder.deleteRecursively();
}
