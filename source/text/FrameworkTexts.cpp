/*
 * Keeps one table of English and German text pairs and serves it in two ways. speakGerman() writes
 * the table out in memory as a JUCE translation file and installs it for the whole process, after
 * which JUCE's own lookups answer in German. germanFor() searches the table directly and so works
 * whether or not that has happened. germanBufferSize() stands apart: its text holds changing
 * numbers, which a table of fixed texts cannot match, so it takes the text to pieces instead.
 */
#include "text/FrameworkTexts.h"

#include <array>

namespace frameworktexts
{
namespace
{
// Every text of the framework's windows the app can show, in the framework's words; "FLNM" is
// where the framework puts a file's name.
constexpr std::array<Translation, 57> kGerman { {
    // The standalone app's window and menu.
    { "Options", "Optionen" },
    { "Audio/MIDI Settings", "Audio- und MIDI-Einstellungen" },
    { "Audio/MIDI Settings...", "Audio- und MIDI-Einstellungen…" },
    { "Save current state", "Zustand speichern" },
    { "Save current state...", "Zustand speichern…" },
    { "Load a saved state", "Gespeicherten Zustand laden" },
    { "Load a saved state...", "Gespeicherten Zustand laden…" },
    { "Reset to default state", "Alles auf Anfang" },
    { "Error whilst saving", "Zustand nicht gespeichert" },
    { "Couldn't write to the specified file!",
      "Die Datei ließ sich nicht schreiben. Bitte prüfen, ob der Ordner besteht und beschreibbar ist, oder einen "
      "anderen wählen." },
    { "Error whilst loading", "Zustand nicht geladen" },
    { "Couldn't read from the specified file!",
      "Die Datei ließ sich nicht lesen. Bitte prüfen, ob sie besteht und lesbar ist. Der Klang ist unverändert." },
    // Audio and MIDI settings.
    { "Audio device type:", "Audiotreiber:" },
    { "Device:", "Gerät:" },
    { "Output:", "Ausgang:" },
    { "Input:", "Eingang:" },
    { "Active output channels:", "Aktive Ausgangskanäle:" },
    { "Active input channels:", "Aktive Eingangskanäle:" },
    { "(no audio output channels found)", "(keine Audioausgänge gefunden)" },
    { "(no audio input channels found)", "(keine Audioeingänge gefunden)" },
    { "Sample rate:", "Abtastrate:" },
    { "Audio buffer size:", "Puffergröße:" },
    { "Active MIDI inputs:", "Aktive MIDI-Eingänge:" },
    { "No MIDI inputs available", "Keine MIDI-Eingänge vorhanden" },
    { "MIDI Output:", "MIDI-Ausgang:" },
    { "Bluetooth MIDI", "Bluetooth-MIDI" },
    { "Scan for bluetooth MIDI devices", "Nach Bluetooth-MIDI-Geräten suchen" },
    { "Test", "Testton" },
    { "Plays a test tone", "Spielt einen kurzen Testton" },
    { "Control Panel", "Geräteeinstellungen" },
    { "Opens the device's own control panel", "Öffnet die Einstellungen des Geräts" },
    { "Reset Device", "Gerät neu starten" },
    { "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel",
      "Startet die Audioschnittstelle neu – manchmal nötig, nachdem ihre eigenen Einstellungen geändert wurden" },
    { "Show advanced settings...", "Weitere Einstellungen…" },
    { "Error when trying to open audio device!",
      "Das Audiogerät ließ sich nicht öffnen. Bitte ein anderes Gerät, eine andere Abtastrate oder Puffergröße "
      "wählen." },
    { "none", "keins" },
    // File browsers, where no desktop file dialog is installed.
    { "file:", "Datei:" },
    { "Save", "Speichern" },
    { "Open", "Öffnen" },
    { "Choose", "Wählen" },
    { "Cancel", "Abbrechen" },
    { "Go up to parent directory", "Einen Ordner höher" },
    { "Home folder", "Persönlicher Ordner" },
    { "Desktop", "Schreibtisch" },
    { "Documents", "Dokumente" },
    { "Music", "Musik" },
    { "Pictures", "Bilder" },
    { "Hard Drive", "Festplatte" },
    { "CD/DVD drive", "CD/DVD-Laufwerk" },
    { "New Folder", "Neuer Ordner" },
    { "Please enter the name for the folder", "Bitte einen Namen für den Ordner eingeben." },
    { "Create Folder", "Ordner anlegen" },
    { "Couldn't create the folder!", "Der Ordner ließ sich nicht anlegen. Bitte prüfen, ob der Ort beschreibbar ist." },
    { "File already exists", "Datei besteht schon" },
    { "There's already a file called: FLNM", "Es gibt schon eine Datei namens FLNM." },
    { "Are you sure you want to overwrite it?", "Soll sie ersetzt werden?" },
    { "Overwrite", "Ersetzen" },
} };

// The length goes along because a string_view need not end in a null. It counts bytes, not
// characters: "Gerät:" has 6 characters but 7 bytes.
juce::String fromUtf8(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// The framework's translation file format: one "english" = "german" per line.
juce::String translationFile()
{
    // JUCE reads these two lines as the language's name and its country codes; the pairs follow,
    // each on a line that starts with a quote.
    juce::String file("language: Deutsch\ncountries: de at ch li lu\n");
    const auto add = [&file](const Translation& translation) {
        const auto quoted = [](std::string_view text) {
            // Backslashes are doubled before quotes are escaped. The other way round, the
            // backslash put before a quote would itself be doubled, and the quote would end the
            // text early when JUCE reads the line.
            return "\"" + fromUtf8(text).replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
        };
        file << quoted(translation.english) << " = " << quoted(translation.german) << "\n";
    };
    for (const auto& translation : kGerman)
        add(translation);
    return file;
}
} // namespace

// Compares the whole text, including case and punctuation: "Save current state" and "Save current
// state..." are separate entries, and "save" finds nothing.
juce::String germanFor(std::string_view english)
{
    for (const auto& translation : kGerman)
        if (translation.english == english)
            return fromUtf8(translation.german);
    return {};
}

void speakGerman()
{
    // Mappings already in place are kept, whoever set them, so German is not installed if another
    // translation came first. JUCE takes ownership of the new object; `false` makes it respect the
    // case of the English texts.
    if (juce::LocalisedStrings::getCurrentMappings() == nullptr)
        juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(translationFile(), false));
}

juce::String germanBufferSize(const juce::String& text)
{
    const auto marker = juce::String(" samples (");
    // Both the marker and the ending must be there before anything is cut out, as the steps below
    // take them for granted.
    if (!text.contains(marker) || !text.endsWith(" ms)"))
        return text;
    const auto count = text.upToFirstOccurrenceOf(marker, false, false);
    // For "512 samples (10.7 ms)" the count is "512" and this is "10.7"; only this part gets the
    // decimal comma.
    const auto milliseconds =
        text.fromFirstOccurrenceOf(marker, false, false).upToLastOccurrenceOf(" ms)", false, false);
    return count + " Samples (" + milliseconds.replaceCharacter('.', ',') + " ms)";
}
} // namespace frameworktexts
