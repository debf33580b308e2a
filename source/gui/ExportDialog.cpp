/*
 * Remembers how the user last exported and asks for it again in a modal window.
 * ExportSettings::load() yields an ExportChoice, ask() hands it to a panel inside an alert window,
 * and the panel's choice() reads the controls back once the user confirms. Saving is left to the
 * caller: ask() only passes the answer to onChosen. The menus work by item index, so the order of
 * the format tables and of the sorted rates ties the panel's constructor to choice().
 */
#include "gui/ExportDialog.h"

#include "render/SongRender.h"
#include "text/GermanText.h"

#include <cmath>

namespace
{
using german::text;

// In menu order. kFormatNames must keep the same order and length, since one index serves both;
// the first entry is also what choice() falls back to when nothing is selected.
constexpr wavoutput::Format kFormats[] = { wavoutput::Format::s24, wavoutput::Format::s16, wavoutput::Format::f32 };
const char* const kFormatNames[] = { "24 Bit", "16 Bit", "32 Bit Gleitkomma" };
// The rates samplers and sessions use; another rate a host runs at is added to them.
constexpr double kRates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };

constexpr int kRowHeight = 26, kLabelWidth = 90, kGap = 6, kPanelWidth = 320;

// Both limits are allowed. NaN fails the comparisons and so counts as no rate.
bool isRate(double rate) { return rate >= songrender::kMinRate && rate <= songrender::kMaxRate; }
} // namespace

juce::File ExportSettings::defaultFile()
{
    // Unset or relative, the variable is ignored and ~/.config is used.
    const auto configHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath(configHome)
                        ? juce::File(configHome)
                        : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    return base.getChildFile("Tumbalo Oase").getChildFile("Export.settings");
}

ExportChoice ExportSettings::load(double hostRate) const
{
    // Filled in layers: the struct's defaults, then the host's rate, then each stored value that
    // passes its own check. A missing or unreadable entry thus loses only itself, not the whole
    // choice.
    ExportChoice choice;
    // A host may report 44099.99; the menu and the stored settings deal in whole rates, so this
    // becomes 44100.
    const double rounded = std::round(hostRate);
    if (isRate(rounded))
        choice.sampleRate = rounded;
    const juce::PropertiesFile settings(file, {});
    if (const auto format = wavoutput::formatNamed(settings.getValue("format")))
        choice.format = *format;
    // A stored rate with a fraction, such as 44100.5, is refused and the rate set above stays.
    if (const double rate = settings.getDoubleValue("sampleRate"); isRate(rate) && rate == std::round(rate))
        choice.sampleRate = rate;
    choice.withRoom = settings.getBoolValue("withRoom", choice.withRoom);
    return choice;
}

bool ExportSettings::save(const ExportChoice& choice) const
{
    juce::PropertiesFile settings(file, {});
    settings.setValue("format", wavoutput::nameOf(choice.format));
    settings.setValue("sampleRate", choice.sampleRate);
    settings.setValue("withRoom", choice.withRoom);
    // Written at once rather than when the object goes, so that the caller learns whether it
    // worked.
    return settings.save();
}

ExportChoicePanel::ExportChoicePanel(const ExportChoice& initial)
{
    formatLabel.setText("Format", juce::dontSendNotification);
    rateLabel.setText("Abtastrate", juce::dontSendNotification);
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i)
    {
        // Item ids start at 1, because 0 means "nothing selected" to a ComboBox.
        formatBox.addItem(text(kFormatNames[i]), i + 1);
        if (kFormats[i] == initial.format)
            formatBox.setSelectedItemIndex(i, juce::dontSendNotification);
    }
    for (const double rate : kRates)
        rates.add(rate);
    // An initial rate of 192000, say, is appended here and sorted in behind 96000, so the exact
    // comparison below finds an item to select.
    if (!rates.contains(initial.sampleRate))
        rates.add(initial.sampleRate);
    // Must come before the items are added: choice() looks the rate up in this array by item
    // index.
    std::sort(rates.begin(), rates.end());
    for (int i = 0; i < rates.size(); ++i)
    {
        rateBox.addItem(juce::String(juce::roundToInt(rates[i])) + " Hz", i + 1);
        if (rates[i] == initial.sampleRate)
            rateBox.setSelectedItemIndex(i, juce::dontSendNotification);
    }
    roomToggle.setButtonText("Mit Raum");
    roomToggle.setTooltip(text("Den Raumanteil der Pads mit in die Samples schreiben; sonst trocken."));
    roomToggle.setToggleState(initial.withRoom, juce::dontSendNotification);
    for (auto* child :
         std::initializer_list<juce::Component*> { &formatLabel, &formatBox, &rateLabel, &rateBox, &roomToggle })
        addAndMakeVisible(child);
    setSize(kPanelWidth, 3 * kRowHeight + 2 * kGap);
}

ExportChoice ExportChoicePanel::choice() const
{
    ExportChoice chosen;
    // Without a selection the index is -1, which the limit turns into the first entry.
    chosen.format =
        kFormats[juce::jlimit(0, static_cast<int>(std::size(kFormats)) - 1, formatBox.getSelectedItemIndex())];
    chosen.sampleRate = rates[juce::jlimit(0, rates.size() - 1, rateBox.getSelectedItemIndex())];
    chosen.withRoom = roomToggle.getToggleState();
    return chosen;
}

void ExportChoicePanel::resized()
{
    auto area = getLocalBounds();
    // Each call cuts the next row and the gap below it off the top, so the order of the calls is
    // the order on screen. The third row uses up the height of 90 set in the constructor.
    const auto row = [&area] {
        auto taken = area.removeFromTop(kRowHeight);
        area.removeFromTop(kGap);
        return taken;
    };
    auto formatRow = row(), rateRow = row();
    formatLabel.setBounds(formatRow.removeFromLeft(kLabelWidth));
    formatBox.setBounds(formatRow);
    rateLabel.setBounds(rateRow.removeFromLeft(kLabelWidth));
    rateBox.setBounds(rateRow);
    roomToggle.setBounds(row().withTrimmedLeft(kLabelWidth));
}

void ExportDialog::ask(const juce::String& title, const ExportChoice& initial,
                       std::function<void(const ExportChoice&)> onChosen)
{
    // onChosen is not called in this case, so no export follows.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // The old window must go before the panel is replaced, because it still has that panel as its
    // child.
    window.reset(); // a dialog still open is replaced
    panel = std::make_unique<ExportChoicePanel>(initial);
    window = std::make_unique<juce::AlertWindow>(
        title, text("Wie sollen die Samples geschrieben werden? 24 Bit liest jeder Sampler."),
        juce::MessageBoxIconType::NoIcon, &owner);
    // The window does not own the panel; the member keeps it alive so that its controls can still
    // be read after the window is dismissed.
    window->addCustomComponent(panel.get());
    window->addButton("Weiter", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Abbrechen", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The answer comes later, perhaps after this dialog is gone. The weak pointer has then
    // expired, and neither the panel nor onChosen is touched.
    std::weak_ptr<bool> stillHere = alive;
    auto* controls = panel.get();
    // Button 1 is "Weiter"; cancelling gives 0 and ends without a call. The closing false keeps
    // JUCE from deleting the window, which the unique_ptr owns.
    window->enterModalState(true, juce::ModalCallbackFunction::create([stillHere, controls, onChosen](int button) {
                                if (stillHere.lock() != nullptr && button == 1)
                                    onChosen(controls->choice());
                            }),
                            false);
}
