// The framework's own windows in German: every text they ask to have translated has a German
// one, the framework uses it, and the buffer sizes it does not translate are relabelled.
#include "text/FrameworkTexts.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The texts a framework source asks to have translated: the literals inside TRANS( ... ).
juce::StringArray textsToTranslate(const juce::File& source)
{
    juce::StringArray texts;
    const auto code = source.loadFileAsString();
    for (int at = code.indexOf("TRANS"); at >= 0; at = code.indexOf(at + 5, "TRANS"))
    {
        auto rest = code.substring(at + 5).trimStart();
        if (!rest.startsWithChar('('))
            continue;
        rest = rest.substring(1).trimStart();
        if (rest.startsWithChar('"'))
            texts.add(rest.substring(1).upToFirstOccurrenceOf("\"", false, false));
    }
    return texts;
}
} // namespace

TEST(FrameworkTexts, EveryTextOfTheWindowsTheAppShowsHasGerman)
{
    const juce::File modules(TUMBALO_JUCE_MODULES);
    for (const char* path : { "juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h",
                              "juce_audio_utils/gui/juce_AudioDeviceSelectorComponent.cpp",
                              "juce_gui_basics/filebrowser/juce_FileBrowserComponent.cpp",
                              "juce_gui_basics/filebrowser/juce_FileChooserDialogBox.cpp" })
    {
        const auto texts = textsToTranslate(modules.getChildFile(path));
        EXPECT_GT(texts.size(), 3) << path << ": the framework's texts were not found";
        for (const auto& english : texts)
            EXPECT_TRUE(frameworktexts::germanFor(english.toStdString()).isNotEmpty())
                << path << ": no German for \"" << english << "\"";
    }
    // Labelled by the framework without asking; the app translates it itself.
    EXPECT_EQ(frameworktexts::germanFor("Options"), "Optionen");
}

TEST(FrameworkTexts, TheFrameworkSpeaksGermanOnceAsked)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    frameworktexts::speakGerman();
    EXPECT_EQ(TRANS("Audio/MIDI Settings..."), juce::String::fromUTF8("Audio- und MIDI-Einstellungen…"));
    EXPECT_EQ(TRANS("Cancel"), "Abbrechen");
    // Quotes and the file name's placeholder survive the framework's translation file format.
    EXPECT_EQ(TRANS("There's already a file called: FLNM"), "Es gibt schon eine Datei namens FLNM.");
    EXPECT_EQ(TRANS("A text nobody translated"), "A text nobody translated");
}

TEST(FrameworkTexts, BufferSizesAreRelabelled)
{
    const std::pair<const char*, const char*> cases[] = {
        { "512 samples (10.7 ms)", "512 Samples (10,7 ms)" },
        { "64 samples (1.3 ms)", "64 Samples (1,3 ms)" },
        { "48000 Hz", "48000 Hz" },
        { "Puffergröße:", "Puffergröße:" },
    };
    for (const auto& [english, german] : cases)
        EXPECT_EQ(frameworktexts::germanBufferSize(juce::String::fromUTF8(english)), juce::String::fromUTF8(german));
}
