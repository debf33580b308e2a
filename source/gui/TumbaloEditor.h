#pragma once

#include "dsp/PadCatalogue.h"
#include "dsp/PadParamTable.h"
#include "dsp/PadParams.h"
#include "gui/BackgroundExport.h"
#include "gui/ChoiceButtons.h"
#include "gui/Dialogs.h"
#include "gui/DrumKeyboard.h"
#include "gui/EditorCanvas.h"
#include "gui/ExportDialog.h"
#include "gui/KitBrowser.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/PadButton.h"
#include "gui/SoundDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TumbaloProcessor;

// The plug-in's editor: every control of the interface, bound to the selected pad, kept in step
// with the processor by a 30 Hz poll. It paints nothing itself; the canvas does, at the design
// size, scaled to the window.
class TumbaloEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kDesignWidth = 1100;
    static constexpr int kDesignHeight = 800;

    // The two pages of the knob area: the sound of a full strike ("Klang"), and what velocity and
    // chance do to each strike ("Dynamik"). The filter, amplifier and output stay on both.
    enum class Page
    {
        sound,
        strike
    };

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

    struct Knob
    {
        drum::PadParam param;
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    void addCaption(juce::Label& label, const juce::String& text);
    void addKnob(drum::PadParam param);
    ChoiceButtons& rowFor(drum::PadParam param);
    void layoutPanel(int index);
    void showPage(Page shown);
    void showPad(int pad);
    void showSound(int pad);
    void showPadMenu(int pad);
    juce::PopupMenu padMenu(int pad);
    void tell(const juce::String& title, const juce::String& message);
    void showHistory();
    // Runs an edit of the editor's as one step of the history, named after what it did to which pad.
    void perform(const char* action, int pad, const std::function<void()>& edit);

    // What the pad menu and the dice and reset buttons do to a pad.
    void copyPad(int pad);
    void pastePad(int pad);
    void randomizePad(int pad);
    void resetPad(int pad);
    void savePad(int pad);
    void loadPad(int pad);
    void exportPad(int pad);
    void exportKit();
    // Asks where to write a file with `extension`, and before replacing one; then runs `write`.
    void chooseFileToWrite(const juce::String& title, const juce::File& suggested, const juce::String& extension,
                           std::function<void(const juce::File&)> write);
    // The files behind "Pad speichern…" and "Pad laden…"; false where a message was shown instead.
    bool savePadFile(int pad, const juce::File& file);
    bool loadPadFile(int pad, const juce::File& file);
    // Asks how to export, remembers the answer and passes it on.
    void askExportChoice(const juce::String& title, std::function<void(const kitexport::Options&)> then);
    // Start the exports behind "Pad exportieren…" and "Kit exportieren…"; the result is told
    // once written. False, with a message, while another export runs.
    bool startPadExport(int pad, const juce::File& file, const kitexport::Options& options);
    bool startKitExport(const juce::File& folder, const kitexport::Options& options);
    // What the dialog offers first: the last choice, else 24 bit, dry, at the host's rate.
    kitexport::Options exportOptions() const;
    void tellExportBusy();

    TumbaloProcessor& processorRef;
    OrvaniLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    juce::Random random; // for "Zufall"
    EditorCanvas content;
    juce::HyperlinkButton websiteButton;
    juce::Label kitCaption, roomCaption, gainCaption, hintLabel, groupCaption;
    KitBrowser kitBrowser;
    juce::Slider roomSlider, gainSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> roomAttachment, gainAttachment;
    juce::OwnedArray<PadButton> pads;
    SoundDisplay soundDisplay;
    ChoiceButtons wave1Buttons, wave2Buttons, noiseTypeButtons, filterTypeButtons, groupButtons;
    juce::TextButton diceButton, resetButton, undoButton, redoButton;
    juce::TextButton soundPageButton, strikePageButton;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::array<juce::Label, drum::kNumPanels> panelNotes; // used by the panels that have a note
    Page page = Page::sound;
    DrumKeyboard keyboard;
    std::unique_ptr<juce::FileChooser> fileChooser;
    Dialogs dialogs { *this };
    ExportDialog exportDialog { *this };
    ExportSettings exportSettings;
    // Where refusals, failures and finished exports are told; empty: a message box.
    std::function<void(const juce::String& title, const juce::String& message)> reporter;
    int currentPad = -1;
    int lastPadHits[drum::kNumPads] {};
    BackgroundExport exporter; // last: its thread stops before anything else goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TumbaloEditor)
};
