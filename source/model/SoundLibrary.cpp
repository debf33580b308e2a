/*
 * Keeps kits and pads as JSON files and reports each failure as a value instead of throwing. A
 * read goes through load, where readText fetches the bytes, the given reader parses them and a
 * refusal becomes a German message for the editor. For a save, kitFileFor or padFileFor turns the
 * typed name into a path by way of fileNameFor, and write puts the text there. userKits lists the
 * folder afresh on each call, so nothing here has to be kept in step with the disk.
 */
#include "model/SoundLibrary.h"

#include "text/GermanText.h"

#include <algorithm>

namespace
{
constexpr const char* kExtension = ".json";
constexpr int kMaxNameLength = 64;
constexpr int kMaxNameBytes = 200; // file names end at 255 bytes; room for ".json" and a temporary prefix

using german::text;

// The sentences put "keine" and "Die" before `what`, so it has to be a feminine noun such as
// "Kit-Datei". For Refusal::none the result is empty.
juce::String refusalMessage(kitfile::Refusal refusal, const juce::String& what)
{
    const juce::String unchanged = text(" Es wurde nichts geändert.");
    switch (refusal)
    {
        case kitfile::Refusal::tooLarge:
            return text("Die Datei ist größer als 1 MiB und damit keine ") + what + "." + unchanged;
        case kitfile::Refusal::notJson:
            return text("Die Datei ist kein lesbares JSON und damit keine ") + what + "." + unchanged;
        case kitfile::Refusal::wrongFormat:
            return text("Die Datei ist keine ") + what + " von Tumbalo Oase." + unchanged;
        case kitfile::Refusal::newerVersion:
            return text("Die ") + what
                 + text(" stammt aus einer neueren Version von Tumbalo Oase. Bitte das Plug-in aktualisieren.")
                 + unchanged;
        case kitfile::Refusal::none: break;
    }
    return {};
}

// The file's text, or a message why there is none.
std::optional<std::string> readText(const juce::File& file, juce::String& message)
{
    const juce::String unreadable = text("Die Datei „") + file.getFileName()
                                  + text("“ ließ sich nicht lesen. Es wurde nichts geändert.");
    if (!file.existsAsFile())
    {
        message = unreadable;
        return std::nullopt;
    }
    juce::FileInputStream stream(file);
    if (stream.failedToOpen())
    {
        message = unreadable;
        return std::nullopt;
    }
    // One byte beyond the limit is enough to know the file is too large.
    std::string bytes(kitfile::kMaxBytes + 1, '\0');
    const int read = stream.read(bytes.data(), static_cast<int>(bytes.size()));
    if (read < 0)
    {
        message = unreadable;
        return std::nullopt;
    }
    // The buffer starts out full of zero bytes, so a 300-byte file has to be cut to 300 before it
    // is parsed. A file over the limit keeps its one extra byte, by which the reader can tell.
    bytes.resize(static_cast<std::size_t>(read));
    return bytes;
}

// A file read through `reader`; `what` names the kind of file in the messages.
template <typename Content>
SoundLibrary::Loaded<Content> load(const juce::File& file, kitfile::Reading<Content> (*reader)(std::string_view),
                                   const char* what)
{
    SoundLibrary::Loaded<Content> loaded;
    const auto bytes = readText(file, loaded.message);
    if (!bytes)
        return loaded;
    // The reader sees a view into `bytes`, which ends with this function, so the content it
    // returns must not point into the text.
    auto reading = reader(*bytes);
    if (reading.refusal != kitfile::Refusal::none)
        loaded.message = refusalMessage(reading.refusal, what);
    else
        loaded.content = std::move(reading.content);
    return loaded;
}
} // namespace

SoundLibrary::SoundLibrary(juce::File libraryRoot) : root(std::move(libraryRoot)) {}

juce::File SoundLibrary::defaultRoot()
{
    // An unset variable comes back empty, which is not an absolute path, so the one test below
    // covers both unset and relative.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath(dataHome)
                        ? juce::File(dataHome)
                        : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
    return base.getChildFile("Tumbalo Oase");
}

std::vector<SoundLibrary::Entry> SoundLibrary::userKits() const
{
    std::vector<Entry> kits;
    for (const auto& entry :
         juce::RangedDirectoryIterator(kitFolder(), false, juce::String("*") + kExtension, juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // write puts its temporary file in the same folder under a hidden name with the same
        // extension; without this test an unfinished save could show up as a kit.
        if (!file.getFileName().startsWithChar('.'))
            kits.push_back({ file.getFileNameWithoutExtension(), file });
    }
    std::sort(kits.begin(), kits.end(), [](const Entry& a, const Entry& b) {
        // Names that differ only in case compare as equal here, so the exact comparison decides:
        // "Funk" comes before "funk", whatever order the folder lists them in.
        const int order = a.name.compareIgnoreCase(b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return kits;
}

juce::String SoundLibrary::fileNameFor(const juce::String& name)
{
    juce::String safe;
    // Each unwanted character becomes one hyphen, so "Live/2" and "Live:2" both end up as
    // "Live-2"; write's check for an existing file then catches the clash.
    for (auto c : name)
        safe += (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') ? juce::juce_wchar('-') : c;
    safe = safe.trim();
    // A leading dot would hide the file from userKits. Trimming inside the loop matters for a name
    // like ". .Kick": the first pass leaves ".Kick", the second "Kick".
    while (safe.startsWithChar('.'))
        safe = safe.substring(1).trimStart();
    safe = safe.substring(0, kMaxNameLength);
    // 64 characters of four bytes each take 256 bytes, so this drops whole characters until 50 are
    // left, never cutting one in half.
    while (safe.getNumBytesAsUTF8() > kMaxNameBytes)
        safe = safe.dropLastCharacters(1);
    // The cuts above can end just after a space, so the end is trimmed again.
    safe = safe.trimEnd();
    return safe.isEmpty() ? text("Ohne Namen") : safe;
}

juce::File SoundLibrary::kitFileFor(const juce::String& name) const
{
    return kitFolder().getChildFile(fileNameFor(name) + kExtension);
}

juce::File SoundLibrary::padFileFor(const juce::String& name) const
{
    return padFolder().getChildFile(fileNameFor(name) + kExtension);
}

SoundLibrary::Saved SoundLibrary::write(const juce::File& file, const std::string& text, bool overwrite)
{
    if (file.exists() && !overwrite)
        return Saved::exists;
    if (!file.getParentDirectory().createDirectory())
        return Saved::failed;
    // The temporary file sits in the target's folder, so that folder has to exist by now, and the
    // final rename stays within one file system. Its destructor deletes the file on the early
    // returns.
    juce::TemporaryFile beside(file, juce::TemporaryFile::useHiddenFile);
    {
        // The stream lives in a block of its own so that it is closed before the rename.
        juce::FileOutputStream out(beside.getFile());
        if (!out.openedOk() || !out.write(text.data(), text.size()))
            return Saved::failed;
        // Written data may still be in the stream's buffer, so a full disk may show only after the
        // flush; the status is checked after it.
        out.flush();
        if (out.getStatus().failed())
            return Saved::failed;
    }
    return beside.overwriteTargetFileWithTemporary() ? Saved::saved : Saved::failed;
}

SoundLibrary::Loaded<kitfile::Kit> SoundLibrary::readKit(const juce::File& file)
{
    return load(file, kitfile::readKit, "Kit-Datei");
}

SoundLibrary::Loaded<kitfile::Pad> SoundLibrary::readPad(const juce::File& file)
{
    return load(file, kitfile::readPad, "Pad-Datei");
}
