#pragma once

#include <juce_core/juce_core.h>

// What hosts show beside the notes: a drum note by the pad it strikes ("Snare"), a chromatic note by
// the selected pad and its distance from the pad's own pitch ("Snare +3 HT"), read from the note map.
namespace notenames
{
// The name of what `note` plays with `selectedPad` selected; empty for a note that plays nothing.
juce::String nameOf(int note, int selectedPad);

// Every named note as a MIDINameDocument (the XML a host reads note names from), for all 16
// channels, under `model`: the name the host files the document by.
juce::String midiNameDocument(const juce::String& model, int selectedPad);
} // namespace notenames
