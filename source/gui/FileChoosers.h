#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class Dialogs;

// The editor's file browsers, asynchronous, one at a time: opening one closes the last. Each runs
// its `then` with the file or folder chosen, and nothing when cancelled.
class FileChoosers
{
public:
    explicit FileChoosers(Dialogs& questions) : dialogs(questions) {}

    using Then = std::function<void(const juce::File&)>;

    // Asks where to write a file with `extension`, and before replacing one.
    void chooseFileToWrite(const juce::String& title, const juce::File& suggested, const juce::String& extension,
                           Then write);
    // Asks for a file matching `pattern` to read, starting in `folder`.
    void chooseFileToRead(const juce::String& title, const juce::File& folder, const juce::String& pattern, Then read);
    void chooseFolder(const juce::String& title, const juce::File& start, Then chosen);

private:
    void launch(std::unique_ptr<juce::FileChooser> next, int mode,
                std::function<void(const juce::FileChooser&)> onResult);

    Dialogs& dialogs;
    std::unique_ptr<juce::FileChooser> chooser;
};
