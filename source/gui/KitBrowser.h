#pragma once

#include "gui/Dialogs.h"
#include "model/SoundLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TumbaloProcessor;

// The kit box with "◀" and "▶" beside it and "Speichern": lists the five factory kits, then the
// user's kits by name; choosing or stepping loads a kit into the pads as host gestures, saving
// keeps the pads as a user kit under a name the user types.
class KitBrowser : public juce::Component
{
public:
    explicit KitBrowser(TumbaloProcessor& processor);

    // Shows the kit the pads came from, without loading anything (each editor tick).
    void refresh();
    // Lists the user kits again from their folder.
    void rescan();
    // Loads the kit before (-1) or after (+1) the shown one, factory kits first, wrapping around.
    void step(int direction);
    // Saves the pads as the user kit `name`; an existing file only when `overwrite`.
    SoundLibrary::Saved save(const juce::String& name, bool overwrite);

    // Where a refused file or a failed save is told: title and message, in the editor's words.
    std::function<void(const juce::String&, const juce::String&)> onProblem;

    juce::ComboBox& box() noexcept { return kitBox; }
    juce::Button& previousButton() noexcept { return previous; }
    juce::Button& nextButton() noexcept { return next; }
    juce::Button& saveButton() noexcept { return saveAs; }
    const std::vector<SoundLibrary::Entry>& listedUserKits() const noexcept { return userKits; }

    void resized() override;

private:
    // The kit box lists the user kits anew each time it opens.
    struct KitBox : juce::ComboBox
    {
        std::function<void()> onOpen;
        void showPopup() override
        {
            if (onOpen)
                onOpen();
            juce::ComboBox::showPopup();
        }
    };

    static constexpr int kFirstUserKitId = 100;

    int shownIndex() const; // in factory-then-user order; -1 for a user kit no longer listed
    bool load(int index);   // false where the kit's file was refused
    void adoptRestoredUserKit();
    void chosen();
    void askForName();
    void problem(const juce::String& title, const juce::String& message);

    TumbaloProcessor& processor;
    KitBox kitBox;
    juce::TextButton previous, next, saveAs;
    std::vector<SoundLibrary::Entry> userKits;
    bool mirroring = false;
    juce::String userKitPadsAskedFor;
    Dialogs dialogs { *this }; // a restored session's user kit whose file was read for its pads

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KitBrowser)
};
