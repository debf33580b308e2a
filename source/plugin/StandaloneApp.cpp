// The standalone app: the framework's window around the plug-in, with every text in German. Built
// into the app alone (the plug-in formats have no window of their own).
#include "text/FrameworkTexts.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// The framework's window, its "Options" button and menu in German, and the audio settings'
// buffer sizes, which the framework writes without asking for a translation, relabelled while
// the settings are open.
class StandaloneWindow final : public juce::StandaloneFilterWindow, private juce::Timer
{
public:
    explicit StandaloneWindow(juce::PropertySet* settings)
        : StandaloneFilterWindow(
            juce::JUCEApplication::getInstance()->getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId), settings,
            false)
    {
        // The framework's button is private and labelled without a translation: found by its text.
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child);
                button != nullptr && button->getButtonText() == "Options")
                button->setButtonText(TRANS("Options"));
    }

private:
    // The framework's menu with the same items; only the audio settings get a look after them.
    void buttonClicked(juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem(TRANS("Audio/MIDI Settings..."), [this] { showAudioSettings(); });
        menu.addSeparator();
        menu.addItem(TRANS("Save current state..."), [this] { pluginHolder->askUserToSaveState(); });
        menu.addItem(TRANS("Load a saved state..."), [this] { pluginHolder->askUserToLoadState(); });
        menu.addSeparator();
        menu.addItem(TRANS("Reset to default state"), [this] { resetToDefaultState(); });
        menu.showMenuAsync(juce::PopupMenu::Options());
    }

    void showAudioSettings()
    {
        pluginHolder->showAudioSettingsDialog();
        const auto title = TRANS("Audio/MIDI Settings");
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i));
                dialog != nullptr && dialog->getName() == title)
            {
                settingsDialog = dialog;
                relabel(*dialog);
                startTimer(250); // the settings rebuild their lists whenever the device changes
                return;
            }
    }

    void timerCallback() override
    {
        if (settingsDialog == nullptr)
            stopTimer();
        else
            relabel(*settingsDialog);
    }

    static void relabel(juce::Component& component)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*>(&component))
            for (int i = 0; i < box->getNumItems(); ++i)
                if (const auto text = box->getItemText(i), german = frameworktexts::germanBufferSize(text);
                    german != text)
                    box->changeItemText(box->getItemId(i), german);
        for (auto* child : component.getChildren())
            relabel(*child);
    }

    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;
};

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // Where the framework's own app keeps its settings, so that they carry over.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        properties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8(JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        frameworktexts::speakGerman();
        window = std::make_unique<StandaloneWindow>(properties.getUserSettings());
        window->setVisible(true);
    }

    void shutdown() override
    {
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace

START_JUCE_APPLICATION(StandaloneApp)
