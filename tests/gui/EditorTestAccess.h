#pragma once

#include "gui/TumbaloEditor.h"

#include <stdexcept>

// The editor's children, for tests that drive them as a user would and check where they sit.
class TumbaloEditorTestAccess
{
public:
    explicit TumbaloEditorTestAccess(TumbaloEditor& e)
        : content(e.content),
          kitBrowser(e.kitBrowser),
          kitBox(e.kitBrowser.box()),
          pads(e.pads),
          soundDisplay(e.soundDisplay),
          wave1Buttons(e.wave1Buttons),
          wave2Buttons(e.wave2Buttons),
          noiseTypeButtons(e.noiseTypeButtons),
          filterTypeButtons(e.filterTypeButtons),
          groupButtons(e.groupButtons),
          diceButton(e.diceButton),
          resetButton(e.resetButton),
          undoButton(e.undoButton),
          redoButton(e.redoButton),
          soundPageButton(e.soundPageButton),
          strikePageButton(e.strikePageButton),
          keyboard(e.keyboard),
          knobs(e.knobs),
          editor(e)
    {
    }

    int currentPad() const { return editor.currentPad; }

    juce::PopupMenu padMenu(int pad) { return editor.padMenu(pad); }
    void copyPad(int pad) { editor.copyPad(pad); }
    void pastePad(int pad) { editor.pastePad(pad); }
    bool savePadFile(int pad, const juce::File& file) { return editor.savePadFile(pad, file); }
    bool loadPadFile(int pad, const juce::File& file) { return editor.loadPadFile(pad, file); }
    // With what the export dialog offers first, or with a choice made in it.
    bool startPadExport(int pad, const juce::File& file) { return startPadExport(pad, file, editor.exportOptions()); }
    bool startPadExport(int pad, const juce::File& file, const kitexport::Options& options)
    {
        return editor.startPadExport(pad, file, options);
    }
    bool startKitExport(const juce::File& folder) { return startKitExport(folder, editor.exportOptions()); }
    bool startKitExport(const juce::File& folder, const kitexport::Options& options)
    {
        return editor.startKitExport(folder, options);
    }
    kitexport::Options exportOptions() const { return editor.exportOptions(); }
    // Where the editor remembers the export choice, instead of the user's settings.
    void rememberExportChoicesIn(const juce::File& file) { editor.exportSettings = ExportSettings(file); }
    bool isExporting() const { return editor.exporter.isBusy(); }
    // Collects what the editor would tell the user.
    void collectMessages(juce::StringArray& messages)
    {
        editor.reporter = [&messages](const juce::String&, const juce::String& message) { messages.add(message); };
    }

    TumbaloEditor::Knob& knobFor(drum::PadParam param)
    {
        for (auto& knob : knobs)
            if (knob->param == param)
                return *knob;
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
    std::vector<std::unique_ptr<TumbaloEditor::Knob>>& knobs;

private:
    TumbaloEditor& editor;
};
