/*
 * Turns the note map into text, either one note's name or an XML document listing them. The
 * document asks nameOf about each of the 128 MIDI notes, so both give the same names for the same
 * selected pad. Nothing is kept between calls: a document made earlier still carries the names of
 * the pad that was selected then.
 */
#include "plugin/NoteNames.h"

#include "kit/PadCatalogue.h"
#include "model/MidiNoteMap.h"
#include "text/ValueText.h"

#include <cstdlib>
#include <functional>

namespace notenames
{
namespace
{
constexpr int kNumChannels = 16;
// Ties the document together: the channel assignments, the name set and the note list refer to
// each other by this name, so they must all use the same string.
const char* const kNameSet = "Pads";

juce::String padName(int pad)
{
    // An index out of range is clamped, so -1 gives the first pad's name.
    return juce::String::fromUTF8(drum::kPads[juce::jlimit(0, drum::kNumPads - 1, pad)].name);
}

// Whole semitones in the editor's way: "+3 HT", "−12 HT" (typographic minus), nothing at the own pitch.
juce::String pitchText(int semitones)
{
    if (semitones == 0)
        return {};
    // The sign is written separately, so the number goes in without its own: -12 becomes the sign,
    // then "12".
    return " " + valuetext::sign(static_cast<float>(semitones)) + juce::String(std::abs(semitones)) + " HT";
}

// Every channel gets the one name set: the processor plays notes from any channel alike.
void addChannels(juce::XmlElement& parent, const char* listTag, const char* itemTag,
                 const std::function<void(juce::XmlElement&)>& describe)
{
    auto* list = parent.createNewChildElement(listTag);
    // The document counts channels from 1 to 16, not from 0.
    for (int channel = 1; channel <= kNumChannels; ++channel)
    {
        auto* item = list->createNewChildElement(itemTag);
        item->setAttribute("Channel", channel);
        describe(*item);
    }
}
} // namespace

juce::String nameOf(int note, int selectedPad)
{
    const auto target = notemap::targetOf(note);
    // kSelectedPad is a marker, not an index into the pads, so it is handled before the plain pad
    // numbers. A note three above kOwnPitchNote gets the selected pad's name and "+3 HT".
    if (target.pad == notemap::kSelectedPad)
        return padName(selectedPad) + pitchText(note - notemap::kOwnPitchNote);
    return target.pad >= 0 ? padName(target.pad) : juce::String();
}

juce::String midiNameDocument(const juce::String& model, int selectedPad)
{
    juce::XmlElement document("MIDINameDocument");
    document.createNewChildElement("Author")->addTextElement(TUMBALO_MAKER);
    auto* device = document.createNewChildElement("MasterDeviceNames");
    device->createNewChildElement("Manufacturer")->addTextElement(TUMBALO_MAKER);
    device->createNewChildElement("Model")->addTextElement(model);

    auto* mode = device->createNewChildElement("CustomDeviceMode");
    mode->setAttribute("Name", "Default");
    addChannels(*mode, "ChannelNameSetAssignments", "ChannelNameSetAssign",
                [](juce::XmlElement& assign) { assign.setAttribute("NameSet", kNameSet); });

    auto* nameSet = device->createNewChildElement("ChannelNameSet");
    nameSet->setAttribute("Name", kNameSet);
    addChannels(*nameSet, "AvailableForChannels", "AvailableChannel",
                [](juce::XmlElement& available) { available.setAttribute("Available", "true"); });
    nameSet->createNewChildElement("UsesNoteNameList")->setAttribute("Name", kNameSet);

    auto* notes = device->createNewChildElement("NoteNameList");
    notes->setAttribute("Name", kNameSet);
    // Notes with an empty name get no entry at all.
    for (int note = 0; note < 128; ++note)
        if (const auto name = nameOf(note, selectedPad); name.isNotEmpty())
        {
            auto* entry = notes->createNewChildElement("Note");
            entry->setAttribute("Number", note);
            entry->setAttribute("Name", name);
        }

    juce::XmlElement::TextFormat format;
    format.dtd = "<!DOCTYPE MIDINameDocument PUBLIC \"-//MIDI Manufacturers Association//DTD MIDINameDocument "
                 "1.0//EN\" \"http://www.midi.org/dtds/MIDINameDocument10.dtd\">";
    return document.toString(format);
}
} // namespace notenames
