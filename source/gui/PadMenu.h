#pragma once

#include "gui/PadOutputMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ExportActions;
class PadActions;
class TumbaloProcessor;

// The menu a pad's cell opens: copy and paste, reset and dice, the pad's file, the exports, and in
// the multi-output edition where the pad plays.
namespace padmenu
{
// `performOutputEdit` runs the edits of where the pad plays.
juce::PopupMenu build(int pad, PadActions& actions, ExportActions& exports, TumbaloProcessor& processor,
                      const padoutputmenu::Perform& performOutputEdit);
} // namespace padmenu
