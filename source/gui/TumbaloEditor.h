#pragma once

#include "gui/Dialogs.h"
#include "gui/DrumKeyboard.h"
#include "gui/EditorCanvas.h"
#include "gui/ExportActions.h"
#include "gui/FileChoosers.h"
#include "gui/KitBrowser.h"
#include "gui/KnobArea.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/PadActions.h"
#include "gui/PadButton.h"
#include "gui/SoundDisplay.h"
#include "kit/PadCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TumbaloProcessor;

// The plug-in's editor: every control of the interface, bound to the selected pad, kept in step
// with the processor by a 30 Hz poll. It paints nothing itself; the canvas does, at the design
// size, scaled to the window.
class TumbaloEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kDesignWidth = 1100;
    static constexpr int kDesignHeight = 800;

    explicit TumbaloEditor(TumbaloProcessor& processor);
    ~TumbaloEditor() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.
    bool keyPressed(const juce::KeyPress& key) override;

    // One poll: follows the selected pad and the kit, lights struck pads, refreshes the preview.
    void timerCallback() override;

private:
    friend class TumbaloEditorTestAccess; // the tests drive the children as a user would

    // The parts, added to the canvas in this order.
    void addBrand();
    void addKitRoomAndVolume();
    void addPads();
    void addDiceAndReset();
    void addHistoryAndPages();
    void addKeyboard();

    void addCaption(juce::Label& label, const juce::String& text);
    void showPage(KnobArea::Page shown);
    void showPad(int pad);
    void showSound(int pad);
    void showPadMenu(int pad);
    juce::PopupMenu padMenu(int pad);
    void tell(const juce::String& title, const juce::String& message);
    // What the parts tell the user goes through `tell`.
    TellUser teller();
    void showHistory();

    TumbaloProcessor& processorRef;
    OrvaniLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    EditorCanvas content;
    juce::HyperlinkButton websiteButton;
    juce::Label kitCaption, roomCaption, gainCaption, hintLabel;
    KitBrowser kitBrowser;
    juce::Slider roomSlider, gainSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> roomAttachment, gainAttachment;
    juce::OwnedArray<PadButton> pads;
    SoundDisplay soundDisplay;
    KnobArea knobArea;
    juce::TextButton diceButton, resetButton, undoButton, redoButton;
    juce::TextButton soundPageButton, strikePageButton;
    DrumKeyboard keyboard;
    Dialogs dialogs { *this };
    FileChoosers fileChoosers { dialogs };
    // Where refusals, failures and finished exports are told; empty: a message box.
    TellUser reporter;
    PadActions padActions;
    int currentPad = -1;
    int lastPadHits[drum::kNumPads] {};
    ExportActions exports; // last: its export thread stops before anything else goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TumbaloEditor)
};
