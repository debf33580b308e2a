/*
 * Binds references to the controls of a live TumbaloEditor and forwards calls to its pad actions
 * and exports, so a test can act as a user would and read back the result. The object owns
 * nothing: what it shows is the editor's own state at that moment, and a change made through it is
 * a change to the editor. Message collection has to be set up before the action that reports, and
 * the export settings redirected before an export that relies on the remembered choice.
 */
#pragma once

#include "gui/TumbaloEditor.h"

#include <stdexcept>

// The editor's children, for tests that drive them as a user would and check where they sit.
class TumbaloEditorTestAccess
{
public:
    // The references are bound once and cannot be rebound, so the editor has to outlive this
    // object.
    explicit TumbaloEditorTestAccess(TumbaloEditor& e)
        : content(e.content),
          kitBrowser(e.kitBrowser),
          kitBox(e.kitBrowser.box()),
          pads(e.pads),
          soundDisplay(e.soundDisplay),
          wave1Buttons(e.knobArea.wave1Buttons),
          wave2Buttons(e.knobArea.wave2Buttons),
          noiseTypeButtons(e.knobArea.noiseTypeButtons),
          filterTypeButtons(e.knobArea.filterTypeButtons),
          groupButtons(e.knobArea.groupButtons),
          diceButton(e.diceButton),
          resetButton(e.resetButton),
          undoButton(e.undoButton),
          redoButton(e.redoButton),
          soundPageButton(e.soundPageButton),
          strikePageButton(e.strikePageButton),
          keyboard(e.keyboard),
          knobs(e.knobArea.knobs),
          editor(e)
    {
    }

    int currentPad() const { return editor.currentPad; }

    juce::PopupMenu padMenu(int pad) { return editor.padMenu(pad); }
    void copyPad(int pad) { editor.padActions.copy(pad); }
    void pastePad(int pad) { editor.padActions.paste(pad); }
    bool savePadFile(int pad, const juce::File& file) { return editor.padActions.savePadFile(pad, file); }
    bool loadPadFile(int pad, const juce::File& file) { return editor.padActions.loadPadFile(pad, file); }
    // With what the export dialog offers first, or with a choice made in it.
    bool startPadExport(int pad, const juce::File& file)
    {
        // Reads the remembered choice at the moment of the call, so rememberExportChoicesIn has to
        // come first.
        return startPadExport(pad, file, editor.exports.exportOptions());
    }
    bool startPadExport(int pad, const juce::File& file, const kitexport::Options& options)
    {
        return editor.exports.startPadExport(pad, file, options);
    }
    bool startKitExport(const juce::File& folder) { return startKitExport(folder, editor.exports.exportOptions()); }
    bool startKitExport(const juce::File& folder, const kitexport::Options& options)
    {
        return editor.exports.startKitExport(folder, options);
    }
    kitexport::Options exportOptions() const { return editor.exports.exportOptions(); }
    // Where the editor remembers the export choice, instead of the user's settings.
    void rememberExportChoicesIn(const juce::File& file) { editor.exports.exportSettings = ExportSettings(file); }
    bool isExporting() const { return editor.exports.exporter.isBusy(); }
    // Collects what the editor would tell the user.
    void collectMessages(juce::StringArray& messages)
    {
        // The lambda keeps a reference to messages, so the array must still exist whenever the
        // editor reports. The first string is dropped and only the message text is kept.
        editor.reporter = [&messages](const juce::String&, const juce::String& message) { messages.add(message); };
    }

    KnobArea::Knob& knobFor(drum::PadParam param)
    {
        for (auto& knob : knobs)
            if (knob->param == param)
                return *knob;
        // A reference cannot say "not found", so a parameter without a knob ends the test with an
        // exception.
        throw std::runtime_error("no knob");
    }

    EditorCanvas& content;
    KitBrowser& kitBrowser;
    juce::ComboBox& kitBox;
    juce::OwnedArray<PadButton>& pads;
    SoundDisplay& soundDisplay;
    ChoiceButtons &wave1Buttons, &wave2Buttons, &noiseTypeButtons, &filterTypeButtons, &groupButtons;
    juce::TextButton &diceButton, &resetButton, &undoButton, &redoButton;
    juce::TextButton &soundPageButton, &strikePageButton;
    DrumKeyboard& keyboard;
    std::vector<std::unique_ptr<KnobArea::Knob>>& knobs;

private:
    TumbaloEditor& editor;
};
