#pragma once

#include "render/KitExport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What an export is written as: the format, the sample rate and whether the room is in it.
struct ExportChoice
{
    wavoutput::Format format = kitexport::Options {}.format;
    double sampleRate = 48000.0;
    bool withRoom = false;

    kitexport::Options options() const { return { sampleRate, format, withRoom }; }
};

// The last choice, remembered in the user's settings ("$XDG_CONFIG_HOME/Tumbalo Oase/Export.settings",
// by default under ~/.config): it is a habit of the user's, the same in every session and host,
// not part of a song's state. Message thread.
class ExportSettings
{
public:
    explicit ExportSettings(juce::File where = defaultFile()) : file(std::move(where)) {}
    static juce::File defaultFile();

    // The remembered choice; before the first, the default format and room at `hostRate`.
    ExportChoice load(double hostRate) const;
    bool save(const ExportChoice& choice) const;

private:
    juce::File file;
};

// The dialog's controls: a menu each for format and rate, and a switch for the room.
class ExportChoicePanel : public juce::Component
{
public:
    explicit ExportChoicePanel(const ExportChoice& initial);

    ExportChoice choice() const;
    void resized() override;

    juce::ComboBox formatBox, rateBox;
    juce::ToggleButton roomToggle;

private:
    juce::Label formatLabel, rateLabel;
    juce::Array<double> rates; // by item index

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExportChoicePanel)
};

// Asks for the choice before an export, as the editor's other questions do: modal and asynchronous,
// owned here so none outlives the editor; without a screen nothing is shown.
class ExportDialog
{
public:
    explicit ExportDialog(juce::Component& parent) : owner(parent) {}
    ~ExportDialog() { *alive = false; }

    // `onChosen` runs with what the user chose, when confirmed.
    void ask(const juce::String& title, const ExportChoice& initial, std::function<void(const ExportChoice&)> onChosen);

private:
    juce::Component& owner;
    // Declared before the window, so the window goes first.
    std::unique_ptr<ExportChoicePanel> panel;
    std::unique_ptr<juce::AlertWindow> window;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
