// The note names hosts show: each note named by what it plays, and the MIDINameDocument that carries
// them read back the way a host resolves a name (channel → name set → note list → note).
#include "plugin/NoteNames.h"

#include "kit/PadCatalogue.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Given as UTF-8 bytes through CharPointer_UTF8, because juce::String takes a plain char literal
// as ASCII.
const juce::String kMinus = juce::String(juce::CharPointer_UTF8("\xe2\x88\x92"));

// The design's note map: General MIDI drum notes and the pad each one strikes.
const std::map<int, const char*> kDrumNames = {
    { 35, "Bassdrum" },   { 36, "Bassdrum" },   { 37, "Rimshot" },     { 38, "Snare" },    { 39, "Klatschen" },
    { 40, "Zap" },        { 41, "Tom tief" },   { 43, "Tom tief" },    { 42, "HiHat zu" }, { 44, "HiHat zu" },
    { 45, "Tom mittel" }, { 47, "Tom mittel" }, { 46, "HiHat offen" }, { 48, "Tom hoch" }, { 50, "Tom hoch" },
    { 49, "Becken" },     { 51, "Becken" },     { 52, "Becken" },      { 53, "Becken" },   { 55, "Becken" },
    { 57, "Becken" },     { 59, "Becken" },     { 56, "Kuhglocke" },
};

// What a note should be called with `selectedPad` selected: chromatic notes 60..96 around C4 (72).
juce::String expectedName(int note, int selectedPad)
{
    // The map's notes all lie below 60, so they never collide with the chromatic range. Notes such
    // as 54 and 58 are in neither and get an empty name.
    if (const auto drum = kDrumNames.find(note); drum != kDrumNames.end())
        return juce::String::fromUTF8(drum->second);
    if (note < 60 || note > 96)
        return {};
    const juce::String pad = juce::String::fromUTF8(drum::kPads[selectedPad].name);
    // With the snare selected, 75 gives 3 and "Snare +3 HT". Note 60 gives -12, written as the
    // sign and the absolute value. Note 72 is the pad's own pitch and carries no number.
    const int semitones = note - 72;
    if (semitones == 0)
        return pad;
    return pad + " " + (semitones > 0 ? "+" : kMinus) + juce::String(std::abs(semitones)) + " HT";
}

// Returns the first match, or null. The element belongs to the parent's document and must not be
// used after that is gone.
const juce::XmlElement* childNamed(const juce::XmlElement& parent, const char* tag, const juce::String& name)
{
    for (auto* child : parent.getChildWithTagNameIterator(tag))
        if (child->getStringAttribute("Name") == name)
            return child;
    return nullptr;
}

// A note's name as a host finds it on `channel` (1..16), or "" where the document names none.
juce::String hostName(const juce::XmlElement& document, int channel, int note)
{
    // Each step tests the one before, so a document that lacks any link of the chain yields an
    // empty name instead of a crash.
    const auto* device = document.getChildByName("MasterDeviceNames");
    const auto* mode = device != nullptr ? device->getChildByName("CustomDeviceMode") : nullptr;
    const auto* assignments = mode != nullptr ? mode->getChildByName("ChannelNameSetAssignments") : nullptr;
    if (assignments == nullptr)
        return {};
    const auto* assign = assignments->getChildByAttribute("Channel", juce::String(channel));
    const auto* nameSet = assign != nullptr
                            ? childNamed(*device, "ChannelNameSet", assign->getStringAttribute("NameSet"))
                            : nullptr;
    // Being assigned to the channel is not enough: the name set must also list that channel as
    // available, with the text "true".
    const auto* available = nameSet != nullptr ? nameSet->getChildByName("AvailableForChannels") : nullptr;
    const auto* channelEntry = available != nullptr ? available->getChildByAttribute("Channel", juce::String(channel))
                                                    : nullptr;
    const auto* uses = nameSet != nullptr ? nameSet->getChildByName("UsesNoteNameList") : nullptr;
    if (channelEntry == nullptr || channelEntry->getStringAttribute("Available") != "true" || uses == nullptr)
        return {};
    // The name set only refers to its note list by name. The list itself is looked up among the
    // device's children.
    const auto* notes = childNamed(*device, "NoteNameList", uses->getStringAttribute("Name"));
    const auto* entry = notes != nullptr ? notes->getChildByAttribute("Number", juce::String(note)) : nullptr;
    return entry != nullptr ? entry->getStringAttribute("Name") : juce::String();
}
} // namespace

TEST(NoteNames, EveryNoteIsNamedByWhatItPlays)
{
    // The selection may change the chromatic names only. Running all 128 notes for several pads
    // also shows that the drum notes keep theirs.
    for (const int selected : { drum::bassdrum, drum::snare, drum::cowbell })
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ(notenames::nameOf(note, selected), expectedName(note, selected))
                << "note " << note << ", pad " << selected << " selected";
}

TEST(NoteNames, ChromaticNamesAroundTheOwnPitch)
{
    EXPECT_EQ(notenames::nameOf(72, drum::snare), "Snare");
    EXPECT_EQ(notenames::nameOf(75, drum::snare), "Snare +3 HT");
    // 60 and 96 are the two ends of the chromatic range, an octave below and two octaves above the
    // pad's own pitch.
    EXPECT_EQ(notenames::nameOf(60, drum::tomHigh), "Tom hoch " + kMinus + "12 HT");
    EXPECT_EQ(notenames::nameOf(96, drum::hihatOpen), "HiHat offen +24 HT");
}

TEST(NoteNames, TheDocumentNamesEveryPlayedNoteOnEveryChannel)
{
    for (const int selected : { drum::snare, drum::cymbal })
    {
        const auto text = notenames::midiNameDocument("Tumbalo Oase 7", selected);
        EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE(text.contains("<!DOCTYPE MIDINameDocument"));
        // Null if the text is not well-formed. The result owns every element read below, so it has
        // to live as long as they are used.
        const auto document = juce::parseXML(text);
        ASSERT_NE(document, nullptr) << text;
        ASSERT_TRUE(document->hasTagName("MIDINameDocument"));
        // A host files the document by its model and drops one without an author.
        EXPECT_NE(document->getChildByName("Author"), nullptr);
        const auto* device = document->getChildByName("MasterDeviceNames");
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getChildElementAllSubText("Model", {}), "Tumbalo Oase 7");
        EXPECT_TRUE(device->getChildElementAllSubText("Manufacturer", {}).isNotEmpty());

        // Note names may not depend on the channel, so each of the 16 channels is resolved on its
        // own through the whole chain.
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                EXPECT_EQ(hostName(*document, channel, note), expectedName(note, selected))
                    << "channel " << channel << ", note " << note << ", pad " << selected << " selected";
    }
}

TEST(NoteNames, AModelNameWithMarkupCharactersReadsBack)
{
    // Unescaped, the angle brackets and the ampersand would break the markup or change the name.
    // Parsing has to give back the same text.
    const auto document = juce::parseXML(notenames::midiNameDocument("Kit <A> & \"B\"", drum::zap));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getChildByName("MasterDeviceNames")->getChildElementAllSubText("Model", {}), "Kit <A> & \"B\"");
}
