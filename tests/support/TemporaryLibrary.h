#pragma once

#include "model/SoundLibrary.h"

#include <cstdlib>
#include <optional>
#include <string>

// A sound library of its own: XDG_DATA_HOME points into a fresh temporary folder while it lives.
class TemporaryLibrary
{
public:
    TemporaryLibrary() : dataHome(juce::File::createTempFile("library"))
    {
        dataHome.createDirectory();
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            saved = previous;
        setenv("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryLibrary()
    {
        if (saved)
            setenv("XDG_DATA_HOME", saved->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        dataHome.deleteRecursively();
    }

    // Writes a file into the kit folder, creating it.
    juce::File addKitFile(const juce::String& fileName, const std::string& text) const
    {
        const auto file = library.kitFolder().getChildFile(fileName);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream(file).write(text.data(), text.size()); // an empty file too
        return file;
    }

    const juce::File dataHome;
    const SoundLibrary library { dataHome.getChildFile("Tumbalo Oase") };

private:
    std::optional<std::string> saved;
};
