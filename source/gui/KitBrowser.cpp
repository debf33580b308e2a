/*
 * Lists factory and user kits in one box, loads the chosen one into the pads and saves the pads as
 * a user kit. Two numberings are in play: an index counting factory kits first and user kits after
 * them, and the box's item ids, where user kits start at kFirstUserKitId. rescan() rebuilds the
 * list from disk and ends in refresh(), which makes the box follow the processor's kit origin;
 * while they run, `mirroring` keeps chosen() from loading anything. Choosing and stepping both end
 * in load(), which wraps the change in the edit history.
 */
#include "gui/KitBrowser.h"

#include "gui/OrvaniLookAndFeel.h"
#include "kit/PadCatalogue.h"
#include "plugin/TumbaloProcessor.h"

using orvani::text;

KitBrowser::KitBrowser(TumbaloProcessor& p) : processor(p), previous(text("◀")), next(text("▶")), saveAs("Speichern")
{
    kitBox.setTooltip(
        text("Kit laden: die fünf Werkskits, darunter die eigenen. Überschreibt die Klänge aller zwölf Pads."));
    kitBox.onChange = [this] { chosen(); };
    kitBox.onOpen = [this] { rescan(); };
    previous.setTooltip(text("Voriges Kit laden"));
    next.setTooltip(text("Nächstes Kit laden"));
    saveAs.setTooltip(text("Die zwölf Pads als eigenes Kit speichern"));
    previous.setConnectedEdges(juce::Button::ConnectedOnRight);
    next.setConnectedEdges(juce::Button::ConnectedOnLeft);
    previous.onClick = [this] { step(-1); };
    next.onClick = [this] { step(1); };
    saveAs.onClick = [this] { askForName(); };
    for (auto* child : std::initializer_list<juce::Component*> { &previous, &kitBox, &next, &saveAs })
        addAndMakeVisible(child);
    rescan();
}

void KitBrowser::rescan()
{
    userKits = SoundLibrary().userKits();
    // Restores the former value on leaving, so the nested refresh() below does not switch the flag
    // off early.
    const juce::ScopedValueSetter<bool> quiet(mirroring, true);
    kitBox.clear(juce::dontSendNotification);
    // Factory ids are index + 1, as 0 means no selection, and have to stay below kFirstUserKitId.
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        kitBox.addItem(text(drum::kKitNames[kit]), kit + 1);
    if (!userKits.empty())
        kitBox.addSeparator();
    for (std::size_t i = 0; i < userKits.size(); ++i)
        kitBox.addItem(userKits[i].name, kFirstUserKitId + static_cast<int>(i));
    // clear() dropped the selection; this brings it back from the processor.
    refresh();
}

int KitBrowser::shownIndex() const
{
    // An empty name means the pads came from a factory kit. User kits are found by name, not by
    // position, so the index stays right when files come or go.
    const auto userKit = processor.getKitOrigin().userKitName();
    if (userKit.isEmpty())
        return processor.getCurrentKit();
    for (std::size_t i = 0; i < userKits.size(); ++i)
        if (userKits[i].name == userKit)
            return drum::kNumKits + static_cast<int>(i);
    return -1;
}

void KitBrowser::refresh()
{
    const juce::ScopedValueSetter<bool> quiet(mirroring, true);
    adoptRestoredUserKit();
    const int index = shownIndex();
    if (index < 0)
    {
        // A user kit whose file is gone (or a restored session from elsewhere): its name, no item.
        const auto name = processor.getKitOrigin().userKitName();
        // This runs on each editor tick, so the box is only touched when it shows something else.
        if (kitBox.getSelectedId() != 0 || kitBox.getText() != name)
            kitBox.setText(name, juce::dontSendNotification);
        return;
    }
    // With five factory kits, index 2 gives id 3 and index 6 gives 100 + 6 - 5 = 101. chosen()
    // does the reverse.
    const int id = index < drum::kNumKits ? index + 1 : kFirstUserKitId + index - drum::kNumKits;
    if (kitBox.getSelectedId() != id)
        kitBox.setSelectedId(id, juce::dontSendNotification);
}

// A restored session names a user kit: its file tells which pads are edited and what a reset
// gives. Read once per name; a file that is gone or refused leaves the restored pads standing in.
void KitBrowser::adoptRestoredUserKit()
{
    auto& origin = processor.getKitOrigin();
    if (!origin.wantsUserKitPads())
    {
        userKitPadsAskedFor.clear(); // the next restored session asks again, whatever its kit's name
        return;
    }
    const auto name = origin.userKitName();
    if (name == userKitPadsAskedFor)
        return;
    // Noted before the file is read, so that a missing or refused one is not read again on each
    // tick.
    userKitPadsAskedFor = name;
    for (const auto& entry : userKits)
        if (entry.name == name)
            if (const auto loaded = SoundLibrary::readKit(entry.file); loaded.content)
                origin.adoptUserKitPads(loaded.content->pads);
}

void KitBrowser::step(int direction)
{
    // Kits saved or deleted since the last listing must count before the neighbour is worked out.
    rescan();
    const int count = drum::kNumKits + static_cast<int>(userKits.size());
    const int from = shownIndex();
    // When the shown kit is not listed, stepping forward starts at -1 and reaches the first kit,
    // while stepping back starts at 0 and wraps to the last.
    int index = from >= 0 ? from : (direction > 0 ? -1 : 0);
    // A refused file is told about and stepped over, so the kits beyond it stay reachable.
    for (int tries = 0; tries < count; ++tries)
    {
        // In C++ -1 % 7 is -1, so count is added before the second remainder: from 0 back among 7
        // kits gives 6. The loop ends after one full round even if every file is refused.
        index = ((index + direction) % count + count) % count;
        if (load(index))
            return;
    }
}

// The index must lie within the current list; step() and chosen() see to that.
bool KitBrowser::load(int index)
{
    auto& history = processor.getEditHistory();
    if (index < drum::kNumKits)
    {
        history.perform("Kit " + text(drum::kKitNames[index]), [&] { processor.loadKit(index); });
    }
    else
    {
        const auto& entry = userKits[static_cast<std::size_t>(index - drum::kNumKits)];
        // Read before the history is involved, so a refused file changes no pads and leaves no
        // entry there.
        const auto loaded = SoundLibrary::readKit(entry.file);
        if (!loaded.content)
        {
            problem(text("Kit nicht geladen"), loaded.message);
            // The box may already show the refused kit; this sets it back to the one in the pads.
            refresh();
            return false;
        }
        history.perform("Kit " + entry.name, [&] { processor.loadUserKit(entry.name, loaded.content->pads); });
    }
    refresh();
    return true;
}

void KitBrowser::chosen()
{
    if (mirroring)
        return;
    const int id = kitBox.getSelectedId();
    // Id 101 gives 5 + 101 - 100 = 6 and id 3 gives 2, with five factory kits.
    const int index = id >= kFirstUserKitId ? drum::kNumKits + id - kFirstUserKitId : id - 1;
    // A selection that only shows what is loaded never reloads it.
    if (id <= 0 || index == shownIndex() || index >= drum::kNumKits + static_cast<int>(userKits.size()))
        return;
    // The result can be ignored: load() has already told of a refusal and put the box right.
    load(index);
}

SoundLibrary::Saved KitBrowser::save(const juce::String& name, bool overwrite)
{
    const SoundLibrary library;
    const auto file = library.kitFileFor(name);
    // The kit takes its name from the file, not from the text as typed, so that the stored name
    // matches the one handed to kitSavedAs().
    kitfile::Kit kit { file.getFileNameWithoutExtension().toStdString(), {} };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        kit.pads[static_cast<std::size_t>(pad)] = processor.getPadParameters().record(pad);
    const auto saved = SoundLibrary::write(file, kitfile::writeKit(kit), overwrite);
    if (saved == SoundLibrary::Saved::saved)
    {
        // The origin has to change first, since rescan() then selects the kit by that name.
        processor.kitSavedAs(file.getFileNameWithoutExtension());
        rescan();
    }
    else if (saved == SoundLibrary::Saved::failed)
    {
        problem(text("Kit nicht gespeichert"),
                text("„") + file.getFullPathName()
                    + text("“ ließ sich nicht schreiben. Die Klänge sind unverändert; bitte den Ordner prüfen."));
    }
    // `exists` comes back without a message; askForName() turns it into a question.
    return saved;
}

void KitBrowser::askForName()
{
    const auto userKit = processor.getKitOrigin().userKitName();
    // A user kit suggests its own name, so saving it again leads to the question about replacing
    // it.
    const auto suggestion = userKit.isNotEmpty() ? userKit : processor.getKitName() + text(" eigen");
    // The answers arrive later, when the browser may be gone; the SafePointer is then null.
    juce::Component::SafePointer<KitBrowser> self(this);
    dialogs.askForText(
        text("Kit speichern"), text("Unter welchem Namen?"), suggestion, "Speichern", [self](const juce::String& name) {
            // The first try never overwrites. Success needs nothing more, and save() has already
            // told of a failure.
            if (self == nullptr || self->save(name, false) != SoundLibrary::Saved::exists)
                return;
            self->dialogs.ask(text("Kit überschreiben?"),
                              text("Ein eigenes Kit „") + SoundLibrary::fileNameFor(name)
                                  + text("“ gibt es schon. Soll es durch die jetzigen Pads ersetzt werden?"),
                              "Ersetzen", [self, name] {
                                  if (self != nullptr)
                                      self->save(name, true);
                              });
        });
}

void KitBrowser::problem(const juce::String& title, const juce::String& message)
{
    // Calling an empty std::function would throw, so without a listener the message is dropped.
    if (onProblem)
        onProblem(title, message);
}

void KitBrowser::resized()
{
    // Design widths: arrows of 28, the save button 74, the box in between, 2 apart.
    const int h = getHeight();
    previous.setBounds(0, 0, 28, h);
    next.setBounds(getWidth() - 76 - 28, 0, 28, h);
    saveAs.setBounds(getWidth() - 74, 0, 74, h);
    // At a width of 300 the right arrow starts at 196, so the box runs from 30 to 194. The limit
    // keeps its width from going negative when space is short.
    kitBox.setBounds(30, 0, std::max(0, next.getX() - 32), h);
}
