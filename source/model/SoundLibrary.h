#pragma once

#include "kit/KitFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The user's kits and pads as files: "$XDG_DATA_HOME/Tumbalo Oase/Kits" and ".../Pads" (by default
// under ~/.local/share), created when first needed. It reads and writes files and folders, so it
// runs on the message thread, never on the audio thread.
class SoundLibrary
{
public:
    explicit SoundLibrary(juce::File root = defaultRoot());

    // "$XDG_DATA_HOME/Tumbalo Oase", or "~/.local/share/Tumbalo Oase" where that is unset or relative.
    static juce::File defaultRoot();

    juce::File kitFolder() const { return root.getChildFile("Kits"); }
    juce::File padFolder() const { return root.getChildFile("Pads"); }

    struct Entry
    {
        juce::String name; // as the user typed it, from the file name
        juce::File file;
    };
    // The kit files of the kit folder (".json", not hidden), by name without regard to case.
    std::vector<Entry> userKits() const;

    // A name as a file name of its own: no path separators or control characters, no leading dots
    // or surrounding spaces, at most 64 characters and 200 bytes; "Ohne Namen" where nothing is left.
    static juce::String fileNameFor(const juce::String& name);
    juce::File kitFileFor(const juce::String& name) const;
    juce::File padFileFor(const juce::String& name) const;

    enum class Saved
    {
        saved,
        exists, // nothing written: the file is there and the caller did not say to overwrite it
        failed,
    };
    // Writes beside the file and then renames, so a failure never leaves half a file.
    static Saved write(const juce::File& file, const std::string& text, bool overwrite);

    template <typename Content>
    struct Loaded
    {
        std::optional<Content> content;
        juce::String message; // why it was refused, in the editor's words; empty when loaded
    };
    static Loaded<kitfile::Kit> readKit(const juce::File& file);
    static Loaded<kitfile::Pad> readPad(const juce::File& file);

private:
    juce::File root;
};
