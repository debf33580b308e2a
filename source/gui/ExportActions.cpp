/*
 * Leads the user from an export command to a message about its outcome: options dialog, choice of
 * target, background job, report. Each step continues in the callback of the one before. The two
 * start methods read what they need from the processor before the job begins, so the worker uses
 * captured values and does not touch the processor. While one job runs, exporter refuses another,
 * and the user is told to wait.
 */
#include "gui/ExportActions.h"

#include "gui/FileChoosers.h"
#include "model/SoundLibrary.h"
#include "plugin/TumbaloProcessor.h"
#include "text/GermanText.h"
#include "text/ValueText.h"

#include <utility>

using german::text;

ExportActions::ExportActions(TumbaloProcessor& processor, juce::Component& owner, Dialogs& questions,
                             FileChoosers& fileChoosers, TellUser tellUser)
    : processorRef(processor), dialogs(questions), files(fileChoosers), tell(std::move(tellUser)), exportDialog(owner)
{
}

void ExportActions::exportPad(int pad)
{
    askExportChoice(text("Pad exportieren"), [this, pad](const kitexport::Options& options) {
        const auto folder = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
        // The options are captured by copy, since the chooser's answer may come after the
        // referenced object is gone.
        files.chooseFileToWrite(text("Pad als WAV-Datei exportieren"), folder.getChildFile(kitexport::padFileName(pad)),
                                "wav",
                                [this, pad, options](const juce::File& file) { startPadExport(pad, file, options); });
    });
}

void ExportActions::exportKit()
{
    askExportChoice(text("Kit exportieren"), [this](const kitexport::Options& options) {
        files.chooseFolder(
            text("Ordner für das Kit wählen"), juce::File::getSpecialLocation(juce::File::userMusicDirectory),
            [this, options](const juce::File& chosen) {
                // The kit gets a folder of its own inside the one chosen.
                const auto folder = chosen.getChildFile(SoundLibrary::fileNameFor(processorRef.getKitName()));
                // A new folder is filled at once; where something of that name exists, the export
                // starts only after the user agrees.
                if (!folder.exists())
                    startKitExport(folder, options);
                else
                    dialogs.ask(text("Kit-Ordner ersetzen?"),
                                text("„") + folder.getFullPathName()
                                    + text("“ gibt es schon. Die Dateien des Kits darin ersetzen?"),
                                "Ersetzen", [this, folder, options] { startKitExport(folder, options); });
            });
    });
}

// Both exports pass through here, so the choice is loaded and remembered in one place. The
// continuation `then` runs only with a confirmed choice and is copied into the callback to outlast
// this call.
void ExportActions::askExportChoice(const juce::String& title, std::function<void(const kitexport::Options&)> then)
{
    exportDialog.ask(title, exportSettings.load(processorRef.getSampleRate()),
                     [this, then](const ExportChoice& choice) {
                         // Remembered before the file is chosen: a chooser cancelled still keeps it.
                         exportSettings.save(choice);
                         then(choice.options());
                     });
}

// Gives the options stored last, converted as after the dialog, but without asking.
kitexport::Options ExportActions::exportOptions() const
{
    return exportSettings.load(processorRef.getSampleRate()).options();
}

void ExportActions::tellExportBusy()
{
    tell(text("Export läuft noch"), text("Bitte warten, bis der laufende Export fertig ist, und dann noch einmal."));
}

// The return value says whether the job was started, not whether the file was written; that comes
// later through the second callback.
bool ExportActions::startPadExport(int pad, const juce::File& file, const kitexport::Options& options)
{
    // Read before the start, so turning knobs during the export does not change what is written.
    const auto params = processorRef.getPadParameters().record(pad);
    const auto roomSize = kitexport::kitOf(processorRef).roomSize;
    const bool started = exporter.start(
        [file, params, roomSize, options](const std::function<bool()>&) {
            // The stop request goes unused: once begun, a single pad is exported to its end.
            return kitexport::exportPad(file, params, roomSize, options);
        },
        [this, file](const kitexport::Result& result) {
            // Tested before plain success, because a lowered export is written too. The amount
            // gets a German decimal comma: 1.5 is shown as 1,5.
            if (result.written && result.loweredDecibels > 0.0f)
                tell(text("Pad exportiert"),
                     text("„") + file.getFullPathName() + text("“ ist geschrieben, ")
                         + valuetext::decimal(result.loweredDecibels, 1).replaceCharacter('.', ',')
                         + text(" dB leiser als im Plug-in, damit nichts übersteuert."));
            else if (result.written)
                tell(text("Pad exportiert"), text("„") + file.getFullPathName() + text("“ ist geschrieben."));
            else
                tell(text("Pad nicht exportiert"), result.problem);
        });
    // On refusal exporter keeps neither callback, so no report would follow; this message takes
    // its place.
    if (!started)
        tellExportBusy();
    return started;
}

bool ExportActions::startKitExport(const juce::File& folder, const kitexport::Options& options)
{
    // The same captured kit serves the job and the report, so the file name shown belongs to the
    // kit exported, even if it is renamed meanwhile.
    const auto kit = kitexport::kitOf(processorRef);
    const bool started = exporter.start(
        [folder, kit, options](const std::function<bool()>& stopRequested) {
            // Unlike for a single pad, the stop request is passed on, so a long kit export can end
            // early.
            return kitexport::exportKit(folder, kit, options, stopRequested);
        },
        [this, folder, kit](const kitexport::Result& result) {
            if (result.written)
                tell(text("Kit exportiert"), text("Die zwölf Pads und „") + kitexport::sfzFileName(kit.name)
                                                 + text("“ für Sampler liegen in „") + folder.getFullPathName()
                                                 + text("“."));
            else
                tell(text("Kit nicht exportiert"), result.problem);
        });
    if (!started)
        tellExportBusy();
    return started;
}
