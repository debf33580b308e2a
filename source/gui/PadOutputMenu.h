#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PadOutputAssignment;

// The pad menu's part for the multi-output edition: where the pad plays ("Haupt" or its own
// output), and the two actions that put every pad on one or the other.
namespace padoutputmenu
{
// Runs an edit as one step of the undo history, named as given.
using Perform = std::function<void(const juce::String& stepName, const std::function<void()>& edit)>;

void addItems(juce::PopupMenu& menu, PadOutputAssignment& assignment, int pad, Perform perform);

// What a pad cell says under its name while the pad plays on its own output.
juce::String ownOutputMark();
} // namespace padoutputmenu
