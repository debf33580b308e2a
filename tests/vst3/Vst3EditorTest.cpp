// The plug-in's editor as a VST3 host shows it: embedded in a host window through the VST3 view,
// resized by the host, while audio runs and the host automates, restores state and switches
// programs. Needs an X display (the test command runs it under Xvfb).
#include "HostedPlugin.h"
#include "Snapshot.h"

#include "AudioThread.h"
#include "gui/OrvaniLookAndFeel.h"

#include <atomic>
#include <memory>

namespace
{
void pumpMessages(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

// The framework's X11 embedding on the host's side answers the plug-in window's configure events
// with a message to itself that holds a plain pointer to the embedding; one still queued when the
// host closes the editor runs on a deleted object. So before closing: let the X events in, then
// run every message queued so far (the queue is first in, first out).
void settleHostMessages()
{
    pumpMessages(100);
    auto reached = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([reached] { reached->store(true); });
    for (int waited = 0; waited < 2000 && !reached->load(); waited += 10)
        pumpMessages(10);
}

// The X server's own picture of the screen: what the plug-in drew into the window it was given.
juce::Image screenshot()
{
    const auto file = juce::File(TUMBALO_SNAPSHOT_DIR).getChildFile("vst3_editor_xvfb.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::ChildProcess import;
    if (import.start(juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
        import.waitForProcessToFinish(20000);
    return juce::ImageFileFormat::loadFrom(file);
}
} // namespace

TEST(Vst3Editor, OpensFollowsTheHostAndClosesWhileAudioRuns)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());
    plugin->prepareToPlay(48000.0, 256);

    auto audio = std::make_unique<AudioThread>(*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    juce::Random rng(5);
    const auto& parameters = plugin->getParameters();
    for (int round = 0; round < 4; ++round)
    {
        juce::DocumentWindow window("host", juce::Colours::black, 0); // a host's plug-in window
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        window.setContentNonOwned(editor.get(), true);
        window.setVisible(true);
        pumpMessages(150);
        EXPECT_EQ(editor->getWidth(), 1100);
        EXPECT_EQ(editor->getHeight(), 800);
        if (round == 0)
        {
            // The view is embedded and painted: the editor's top strip runs yellow to blue. The
            // plug-in paints on its own schedule, so look again for a while before judging.
            const auto origin = editor->getScreenPosition();
            juce::Image screen;
            for (int attempt = 0; attempt < 40; ++attempt)
            {
                screen = screenshot();
                ASSERT_TRUE(screen.isValid()) << "no screenshot; is import missing?";
                if (screen.getPixelAt(origin.x, origin.y + 1) != juce::Colours::black)
                    break;
                pumpMessages(250);
            }
            expectColourNear(screen.getPixelAt(origin.x, origin.y + 1), orvani::palette::yellow, 24, "strip, left end");
            expectColourNear(screen.getPixelAt(origin.x + 1098, origin.y + 1), orvani::palette::brightBlue, 24,
                             "strip, right end");
        }

        // The host drags its window to odd sizes; the view keeps the editor's limits and proportion.
        for (auto size : { juce::Point<int>(3000, 900), juce::Point<int>(500, 500), juce::Point<int>(1650, 1200) })
        {
            window.setSize(size.x, size.y);
            pumpMessages(50);
            const double aspect = static_cast<double>(editor->getWidth()) / editor->getHeight();
            EXPECT_NEAR(aspect, 1.375, 0.01) << editor->getWidth() << "x" << editor->getHeight();
            EXPECT_TRUE(editor->getWidth() >= 825 && editor->getWidth() <= 2200) << editor->getWidth();
        }

        for (int k = 0; k < 50; ++k)
            parameters[rng.nextInt(parameters.size())]->setValueNotifyingHost(rng.nextFloat());
        pumpMessages(50);
        plugin->setCurrentProgram(round + 1);
        pumpMessages(50);
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        pumpMessages(50);

        window.clearContentComponent();
        settleHostMessages();
        editor.reset();
        pumpMessages(20);
    }
    EXPECT_EQ(audio->unsound.load(), 0);
    audio.reset();
    plugin->releaseResources();
}
