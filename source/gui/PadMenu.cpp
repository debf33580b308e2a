/*
 * Builds the pad menu anew for each opening and binds the items to the action objects. The items
 * keep references to these objects but a copy of the pad index, so the objects must outlive the
 * menu, while the pad stays the one it was opened for.
 */
#include "gui/PadMenu.h"

#include "gui/ExportActions.h"
#include "gui/PadActions.h"
#include "gui/PadClipboard.h"
#include "plugin/TumbaloProcessor.h"
#include "text/GermanText.h"

namespace padmenu
{
juce::PopupMenu build(int pad, PadActions& actions, ExportActions& exports, TumbaloProcessor& processor,
                      const padoutputmenu::Perform& performOutputEdit)
{
    using german::text;
    juce::PopupMenu menu;
    menu.addItem("Kopieren", [&actions, pad] { actions.copy(pad); });
    // Greyed out while the clipboard is empty. This is decided when the menu is built, not when
    // the item is clicked.
    menu.addItem(text("Einfügen"), padclipboard::paste().has_value(), false, [&actions, pad] { actions.paste(pad); });
    menu.addSeparator();
    menu.addItem(text("Zurücksetzen"), [&actions, pad] { actions.reset(pad); });
    menu.addItem("Zufall", [&actions, pad] { actions.randomize(pad); });
    menu.addSeparator();
    menu.addItem(text("Pad speichern…"), [&actions, pad] { actions.save(pad); });
    menu.addItem(text("Pad laden…"), [&actions, pad] { actions.load(pad); });
    menu.addSeparator();
    menu.addItem(text("Pad exportieren…"), [&exports, pad] { exports.exportPad(pad); });
    menu.addItem(text("Kit exportieren…"), [&exports] { exports.exportKit(); });
    if (processor.getEdition() == Edition::multiOutput)
    {
        menu.addSeparator();
        // The output items change the assignment through `performOutputEdit`, not through
        // PadActions.
        padoutputmenu::addItems(menu, processor.getOutputAssignment(), pad, performOutputEdit);
    }
    return menu;
}
} // namespace padmenu
