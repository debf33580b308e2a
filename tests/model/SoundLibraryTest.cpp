/*
 * Exercises the store of kits and pads on disk with real files beneath a temporary data folder.
 * The tests follow a kit's way: the folder is found, a user's name becomes a file name inside it,
 * files are listed, written and finally read back. Failures are expected as results, an enum value
 * from writing and a message from reading, not as exceptions. Each test makes its own
 * TemporaryLibrary, which must outlive the file work done in it.
 */
#include "TemporaryLibrary.h"

#include "kit/FactoryKits.h"

#include <gtest/gtest.h>

// The same static call gives another folder after the setenv, so the root is worked out from the
// environment on each call and not remembered.
TEST(SoundLibrary, FoldersFollowXdgDataHome)
{
    const TemporaryLibrary temporary;
    EXPECT_EQ(SoundLibrary::defaultRoot(), temporary.dataHome.getChildFile("Tumbalo Oase"));
    EXPECT_EQ(SoundLibrary().kitFolder(), temporary.dataHome.getChildFile("Tumbalo Oase/Kits"));
    EXPECT_EQ(SoundLibrary().padFolder(), temporary.dataHome.getChildFile("Tumbalo Oase/Pads"));

    setenv("XDG_DATA_HOME", "relative/path", 1); // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(SoundLibrary::defaultRoot(),
              juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share/Tumbalo Oase"));
}

// Whatever the user types must give a usable name directly inside the kit folder. Separators,
// leading dots, blank and overlong names are all tried.
TEST(SoundLibrary, NamesBecomeFileNamesInsideTheFolder)
{
    const TemporaryLibrary temporary;
    for (const char* name :
         { "Mein Kit", "../../etc/passwd", "/absolut", "a/b\\c:d", "  .versteckt  ", "...", "", "\n\t", "Ä Ö Ü ß ✓",
           "ein sehr langer Name, länger als vierundsechzig Zeichen, der gekürzt wird" })
    {
        const auto fileName = SoundLibrary::fileNameFor(juce::String::fromUTF8(name));
        EXPECT_TRUE(fileName.isNotEmpty()) << name;
        EXPECT_FALSE(fileName.containsAnyOf("/\\")) << name;
        EXPECT_FALSE(fileName.startsWithChar('.')) << name;
        EXPECT_LE(fileName.length(), 64) << name;
        // The length limit alone would not ensure this: 64 characters of up to 4 bytes each could
        // take 256 bytes, and common file systems count bytes.
        EXPECT_LE(fileName.getNumBytesAsUTF8(), 200u) << name;
        // getChildFile resolves "..", so a name that climbed out of the folder would show here as
        // another parent.
        EXPECT_EQ(temporary.library.kitFileFor(juce::String::fromUTF8(name)).getParentDirectory(),
                  temporary.library.kitFolder())
            << name;
    }
    // Outer spaces go, inner ones stay.
    EXPECT_EQ(SoundLibrary::fileNameFor("  Mein Kit "), "Mein Kit");
    EXPECT_EQ(SoundLibrary::fileNameFor(juce::String::fromUTF8("Ä Ö Ü ß ✓")), juce::String::fromUTF8("Ä Ö Ü ß ✓"));
    // An empty name gets a fixed substitute, as a file must be called something.
    EXPECT_EQ(SoundLibrary::fileNameFor(""), "Ohne Namen");
}

// The listing goes by file name alone: "{}" is no complete kit, yet these files appear.
TEST(SoundLibrary, ListsKitFilesByNameWhateverTheirNames)
{
    const TemporaryLibrary temporary;
    // A missing folder counts as an empty list, not as an error.
    EXPECT_TRUE(temporary.library.userKits().empty()) << "no folder yet";
    for (const char* fileName :
         { "Zebra.json", "b.json", "Alpha beta.json", ".versteckt.json", "notizen.txt", "Ähre.json", "A.JSON.json" })
        temporary.addKitFile(juce::String::fromUTF8(fileName), "{}");
    // A folder with the right ending must not be taken for a kit.
    temporary.library.kitFolder().getChildFile("Ordner.json").createDirectory();

    juce::StringArray names;
    for (const auto& entry : temporary.library.userKits())
        names.add(entry.name);
    // Only the last extension is removed, so "A.JSON.json" shows as "A.JSON". The order ignores
    // case, which puts "b" before "Zebra", and "Ähre" follows the ASCII names. The hidden file,
    // the text file and the folder are left out.
    EXPECT_EQ(names.joinIntoString("|"), juce::String::fromUTF8("A.JSON|Alpha beta|b|Zebra|Ähre"));
}

// The third argument of write is the permission to replace. Without it an existing file keeps its
// content and the caller learns that it exists, so it can ask the user and call again.
TEST(SoundLibrary, SavesBesideAndNeverOverwritesUnasked)
{
    const TemporaryLibrary temporary;
    const auto file = temporary.library.kitFileFor("Eigen");
    EXPECT_EQ(SoundLibrary::write(file, "erste", false), SoundLibrary::Saved::saved);
    EXPECT_EQ(SoundLibrary::write(file, "zweite", false), SoundLibrary::Saved::exists);
    EXPECT_EQ(file.loadFileAsString(), "erste");
    EXPECT_EQ(SoundLibrary::write(file, "dritte", true), SoundLibrary::Saved::saved);
    EXPECT_EQ(file.loadFileAsString(), "dritte");
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(
                  juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"),
              1)
        << "nothing left beside it";
    // Counts hidden files too, which the check above leaves out, so a hidden temporary file left
    // by a save would be noticed.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // A folder that cannot be created: the save fails and says so.
    const auto blocked = temporary.dataHome.getChildFile("Datei");
    // An ordinary file now stands where the parent folder would have to be, so creating that
    // folder cannot succeed.
    blocked.replaceWithText("kein Ordner");
    EXPECT_EQ(SoundLibrary::write(blocked.getChildFile("Kit.json"), "x", false), SoundLibrary::Saved::failed);
}

// A refused file gives no content, and its message names the reason and says that nothing was
// changed.
TEST(SoundLibrary, RefusedFilesComeWithAMessage)
{
    const TemporaryLibrary temporary;
    struct Case
    {
        juce::String fileName;
        std::string text;
        // A fragment the message must contain, so the rest of the wording may change.
        const char* words;
    };
    // The cases also fix which reason wins. The file with version 9 has no pads either, yet the
    // version is reported. The last is one byte over the limit and holds only spaces, yet its size
    // is reported and not the unreadable JSON.
    const Case cases[] = {
        { "leer.json", "", "kein lesbares JSON" },
        { "pad.json", R"({"format": "tumbalo-pad", "version": 1})", "keine Kit-Datei" },
        { "neu.json", R"({"format": "tumbalo-kit", "version": 9})", "neueren Version" },
        { "gross.json", std::string(kitfile::kMaxBytes + 1, ' '), "größer als 1 MiB" },
    };
    for (const Case& c : cases)
    {
        const auto loaded = SoundLibrary::readKit(temporary.addKitFile(c.fileName, c.text));
        EXPECT_FALSE(loaded.content.has_value()) << c.fileName;
        EXPECT_TRUE(loaded.message.contains(juce::String::fromUTF8(c.words))) << loaded.message;
        EXPECT_TRUE(loaded.message.contains(juce::String::fromUTF8("nichts geändert"))) << loaded.message;
    }
    const auto missing = SoundLibrary::readKit(temporary.library.kitFileFor("fehlt"));
    EXPECT_TRUE(missing.message.contains(juce::String::fromUTF8("ließ sich nicht lesen"))) << missing.message;
    // A folder given in place of a file must be refused as well.
    const auto folder = SoundLibrary::readPad(temporary.dataHome);
    EXPECT_FALSE(folder.content.has_value());

    // The way back: a kit that is written and read again must return its first pad unchanged, with
    // no message.
    kitfile::Kit kit { "Techno", {} };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        kit.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(1, pad);
    const auto loaded = SoundLibrary::readKit(temporary.addKitFile("Techno.json", kitfile::writeKit(kit)));
    // Stops the test here if reading failed, since the next lines dereference the optional.
    ASSERT_TRUE(loaded.content.has_value()) << loaded.message;
    EXPECT_TRUE(loaded.content->pads[0] == kit.pads[0]);
    EXPECT_TRUE(loaded.message.isEmpty());
}
