#pragma once

#include "gui/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FileChoosers;
class TumbaloProcessor;

// What the pad menu and the dice and reset buttons do to a pad: copy and paste, dice and reset,
// saving and loading the pad's file. Each edit is one step of the undo history, named after what
// it did to which pad.
class PadActions
{
public:
    // `onHistoryChanged` runs after each step, so the undo buttons follow.
    PadActions(TumbaloProcessor& processor, FileChoosers& fileChoosers, TellUser tellUser,
               std::function<void()> onHistoryChanged);

    void copy(int pad);
    void paste(int pad);
    // Rolls a new sound and plays it once.
    void randomize(int pad);
    // Back to the sound of the loaded kit.
    void reset(int pad);
    // "Pad speichern…" and "Pad laden…": ask for the file, then write or read it.
    void save(int pad);
    void load(int pad);

private:
    friend class TumbaloEditorTestAccess; // the tests write and read files without a file browser

    void perform(const char* action, int pad, const std::function<void()>& edit);
    // False where a message was shown instead.
    bool savePadFile(int pad, const juce::File& file);
    bool loadPadFile(int pad, const juce::File& file);

    TumbaloProcessor& processorRef;
    FileChoosers& files;
    TellUser tell;
    std::function<void()> historyChanged;
    juce::Random random; // for "Zufall"
};
