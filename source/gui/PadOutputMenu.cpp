/*
 * Adds the output section to a pad's menu. Each choice wraps a change to the assignment in
 * `perform`, under its own step name.
 */
#include "gui/PadOutputMenu.h"

#include "kit/PadCatalogue.h"
#include "model/PadOutputAssignment.h"
#include "text/GermanText.h"

namespace padoutputmenu
{
void addItems(juce::PopupMenu& menu, PadOutputAssignment& assignment, int pad, Perform perform)
{
    using german::text;
    // Read once while building, so exactly one of the two pad items carries the tick.
    const bool own = assignment.hasOwnOutput(pad);
    const auto padName = text(drum::kPads[pad].name);
    const auto item = [&](const juce::String& label, bool ticked, const juce::String& stepName,
                          std::function<void()> edit) {
        // The item can be clicked after addItems() has returned, so it copies `perform`, the name
        // and the edit. The assignment is held by reference and must still exist then.
        menu.addItem(label, true, ticked, [perform, stepName, edit] { perform(stepName, edit); });
    };

    menu.addSectionHeader("Ausgang");
    item("Haupt", !own, padName + " auf Haupt", [&assignment, pad] { assignment.setOwnOutput(pad, false); });
    item("Eigener Ausgang", own, padName + " auf eigenen Ausgang",
         [&assignment, pad] { assignment.setOwnOutput(pad, true); });
    const auto allOwn = text("Alle Pads auf eigene Ausgänge"), allMain = text("Alle Pads auf Haupt");
    // These two are actions, not states, so they never show a tick, even when all pads already
    // play there.
    item(allOwn, false, allOwn, [&assignment] { assignment.setAll(true); });
    item(allMain, false, allMain, [&assignment] { assignment.setAll(false); });
}

juce::String ownOutputMark() { return "eigener Ausgang"; }
} // namespace padoutputmenu
