/*
 * Carries out the pad commands on the processor's parameters. Edits go through perform(), which
 * wraps them in one named history step and then tells the editor; copying and saving change no
 * parameters and make no step. save() and load() only open a chooser, and its callback does the
 * work in savePadFile() or loadPadFile(), which report failure through `tell`.
 */
#include "gui/PadActions.h"

#include "gui/FileChoosers.h"
#include "gui/PadClipboard.h"
#include "gui/PadRandomizer.h"
#include "kit/PadCatalogue.h"
#include "model/MidiNoteMap.h"
#include "model/SoundLibrary.h"
#include "plugin/TumbaloProcessor.h"
#include "text/GermanText.h"

#include <utility>

using german::text;

PadActions::PadActions(TumbaloProcessor& processor, FileChoosers& fileChoosers, TellUser tellUser,
                       std::function<void()> onHistoryChanged)
    : processorRef(processor),
      files(fileChoosers),
      tell(std::move(tellUser)),
      historyChanged(std::move(onHistoryChanged))
{
}

// `pad` indexes the catalogue unchecked, so it has to be a valid pad, and `historyChanged` must
// hold a function, since calling an empty one throws. Callers pass edits that capture locals by
// reference, so an edit must not be kept and run after this returns.
void PadActions::perform(const char* action, int pad, const std::function<void()>& edit)
{
    processorRef.getEditHistory().perform(text(action) + " auf " + text(drum::kPads[pad].name), edit);
    historyChanged();
}

void PadActions::copy(int pad) { padclipboard::copy(processorRef.getPadParameters().record(pad)); }

void PadActions::paste(int pad)
{
    // With nothing copied yet there is no step and no notification.
    if (const auto copied = padclipboard::paste())
        perform("Einfügen", pad, [&] { processorRef.getPadParameters().apply(pad, *copied); });
}

void PadActions::randomize(int pad)
{
    auto& padParameters = processorRef.getPadParameters();
    // The roll takes the pad's current record as its input, read inside the step just before the
    // new one is applied.
    perform("Zufall", pad, [&] { padParameters.apply(pad, rollPad(random, padParameters.record(pad))); });
    // Play the new sound once; the processor picks it up with the settings just written.
    auto& keyboardState = processorRef.getKeyboardState();
    // Must come after perform(), or the strike would sound with the old settings. The note is
    // released at once, so no key stays held in the keyboard state.
    keyboardState.noteOn(notemap::kDrumChannel, drum::kPads[pad].note, 0.9f);
    keyboardState.noteOff(notemap::kDrumChannel, drum::kPads[pad].note, 0.0f);
}

void PadActions::reset(int pad)
{
    perform("Zurücksetzen", pad,
            [&] { processorRef.getPadParameters().apply(pad, processorRef.getKitOrigin().kitPad(pad)); });
}

void PadActions::save(int pad)
{
    const SoundLibrary library;
    library.padFolder().createDirectory();
    // The chooser starts with a file named after the pad. The callback holds a bare `this`, so it
    // must not run once this object is gone; the pad index is copied, so a later selection does
    // not redirect the save.
    files.chooseFileToWrite(text("Pad speichern"), library.padFileFor(text(drum::kPads[pad].name)), "json",
                            [this, pad](const juce::File& file) { savePadFile(pad, file); });
}

void PadActions::load(int pad)
{
    const SoundLibrary library;
    library.padFolder().createDirectory();
    files.chooseFileToRead(text("Pad laden"), library.padFolder(), "*.json",
                           [this, pad](const juce::File& file) { loadPadFile(pad, file); });
}

bool PadActions::savePadFile(int pad, const juce::File& file)
{
    // The pad is stored under the name the user chose for the file: "Tief 2.json" is saved as
    // "Tief 2".
    const kitfile::Pad saved { file.getFileNameWithoutExtension().toStdString(),
                               processorRef.getPadParameters().record(pad) };
    // The file chooser has asked before replacing a file.
    if (SoundLibrary::write(file, kitfile::writePad(saved), true) == SoundLibrary::Saved::saved)
        return true;
    tell(text("Pad nicht gespeichert"),
         text("„") + file.getFullPathName()
             + text("“ ließ sich nicht schreiben. Das Pad ist unverändert; bitte den Ordner prüfen."));
    return false;
}

bool PadActions::loadPadFile(int pad, const juce::File& file)
{
    const auto loaded = SoundLibrary::readPad(file);
    // An unreadable file ends here, before selection, parameters or history are touched; the
    // library's message says why.
    if (!loaded.content)
    {
        tell(text("Pad nicht geladen"), loaded.message);
        return false;
    }
    processorRef.getPadSelection().select(pad); // selecting is not an edit: outside the step
    perform("Pad laden", pad, [&] { processorRef.getPadParameters().apply(pad, loaded.content->params); });
    return true;
}
