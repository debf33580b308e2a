/*
 * Opens file browsers for writing, reading and picking a folder, and passes the result to a
 * callback. All three go through launch(), which keeps the current chooser in the one member they
 * share. An empty File as result means the user cancelled, and the callback is then left out.
 * Writing may take a second question, asked through the Dialogs object.
 */
#include "gui/FileChoosers.h"

#include "gui/Dialogs.h"
#include "text/GermanText.h"

using german::text;

void FileChoosers::launch(std::unique_ptr<juce::FileChooser> next, int mode,
                          std::function<void(const juce::FileChooser&)> onResult)
{
    // launchAsync() returns while the browser is still open, so the member has to keep the chooser
    // alive until the result arrives. Assigning it also destroys the previous chooser.
    chooser = std::move(next);
    chooser->launchAsync(mode, std::move(onResult));
}

void FileChoosers::chooseFileToWrite(const juce::String& title, const juce::File& suggested,
                                     const juce::String& extension, Then write)
{
    const auto mode = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    // The lambda holds copies of the extension and the callback, as it runs after this method has
    // returned.
    launch(std::make_unique<juce::FileChooser>(title, suggested, "*." + extension), mode,
           [this, extension, write](const juce::FileChooser& done) {
               const auto chosen = done.getResult();
               if (chosen == juce::File())
                   return;
               // The chooser asked about the name as typed; with the extension added it may be another file.
               const auto file = chosen.withFileExtension(extension);
               // With the extension "wav", a typed "beat.wav" is unchanged and was already asked
               // about by the browser. A typed "beat" becomes "beat.wav", which the browser never
               // checked, so an existing file of that name needs the question here.
               if (file == chosen || !file.exists())
                   write(file);
               else
                   dialogs.ask(text("Datei ersetzen?"),
                               text("„") + file.getFileName() + text("“ gibt es schon. Ersetzen?"), "Ersetzen",
                               [write, file] { write(file); });
           });
}

void FileChoosers::chooseFileToRead(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                    Then read)
{
    const auto mode = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // No further check is made: the pattern only filters what the browser lists, so `read` has to
    // cope with a file of other content.
    launch(std::make_unique<juce::FileChooser>(title, folder, pattern), mode, [read](const juce::FileChooser& done) {
        if (done.getResult() != juce::File())
            read(done.getResult());
    });
}

void FileChoosers::chooseFolder(const juce::String& title, const juce::File& start, Then chosen)
{
    const auto mode = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    // Only directories can be selected, and the browser begins at `start`.
    launch(std::make_unique<juce::FileChooser>(title, start), mode, [chosen](const juce::FileChooser& done) {
        if (done.getResult() != juce::File())
            chosen(done.getResult());
    });
}
