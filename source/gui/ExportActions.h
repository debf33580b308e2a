#pragma once

#include "gui/BackgroundExport.h"
#include "gui/Dialogs.h"
#include "gui/ExportDialog.h"
#include "render/KitExport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FileChoosers;
class TumbaloProcessor;

// "Pad exportieren…" and "Kit exportieren…": ask how and where, then write in the background and
// tell the result once written.
class ExportActions
{
public:
    // `owner`: the component the export dialog belongs to.
    ExportActions(TumbaloProcessor& processor, juce::Component& owner, Dialogs& questions, FileChoosers& fileChoosers,
                  TellUser tellUser);

    void exportPad(int pad);
    void exportKit();

private:
    friend class TumbaloEditorTestAccess; // the tests start exports without the dialog and file browser

    // Asks how to export, remembers the answer and passes it on.
    void askExportChoice(const juce::String& title, std::function<void(const kitexport::Options&)> then);
    // False, with a message, while another export runs.
    bool startPadExport(int pad, const juce::File& file, const kitexport::Options& options);
    bool startKitExport(const juce::File& folder, const kitexport::Options& options);
    // What the dialog offers first: the last choice, else 24 bit, dry, at the host's rate.
    kitexport::Options exportOptions() const;
    void tellExportBusy();

    TumbaloProcessor& processorRef;
    Dialogs& dialogs;
    FileChoosers& files;
    TellUser tell;
    ExportDialog exportDialog;
    ExportSettings exportSettings;
    BackgroundExport exporter; // last: its thread stops before anything else goes
};
