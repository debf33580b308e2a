#include "gui/TumbaloEditor.h"

#include "dsp/FactoryKits.h"
#include "dsp/PadParamTable.h"
#include "gui/PadClipboard.h"
#include "gui/PadOutputMenu.h"
#include "gui/PadRandomizer.h"
#include "gui/SlotEdges.h"
#include "plugin/FrameworkTexts.h"
#include "plugin/MidiNoteMap.h"
#include "plugin/ParameterIds.h"
#include "plugin/ParameterLayout.h"
#include "plugin/TumbaloProcessor.h"
#include "plugin/ValueText.h"

namespace
{
using orvani::text;
using P = drum::PadParam;

// Which page of the knob area shows a panel; the bottom row stays on both.
enum class ShownOn
{
    soundPage,
    strikePage,
    bothPages
};

struct PanelLayout
{
    const char* title;
    juce::Colour colour;
    juce::Rectangle<int> bounds;
    bool rowInHeaderBand; // the panel's choice row spans its header band
    ShownOn shownOn;
    const char* note; // a line in the header band of a panel without a choice row; null for none
};

// The framed sections in the order of drum::Panel, in design units. The strike page puts the two
// strike panels where the top row of the sound page is, so the velocity sensitivity ("Anschlag" in
// the output) and the decays and filter they bend stay in view.
// clang-format off
const PanelLayout kPanels[drum::kNumPanels] = {
    { "OSZILLATOR 1", orvani::palette::orange,     { 16, 322, 349, 156 },  true,  ShownOn::soundPage,  nullptr },
    { "OSZILLATOR 2", orvani::palette::yellow,     { 375, 322, 349, 156 }, true,  ShownOn::soundPage,  nullptr },
    { "GERÄUSCH",     orvani::palette::lightBlue,  { 734, 322, 350, 156 }, true,  ShownOn::soundPage,  nullptr },
    { "FILTER",       orvani::palette::purple,     { 16, 488, 381, 156 },  true,  ShownOn::bothPages,  nullptr },
    { "VERSTÄRKER",   orvani::palette::green,      { 407, 488, 286, 156 }, false, ShownOn::bothPages,  nullptr },
    { "AUSGANG",      orvani::palette::brightBlue, { 703, 488, 381, 156 }, false, ShownOn::bothPages,  nullptr },
    { "ANSCHLAG",     orvani::palette::orange,     { 16, 322, 529, 156 },  false, ShownOn::strikePage,
      "Wie ein leiser Schlag vom vollen abweicht – voll angeschlagen klingt das Pad wie eingestellt" },
    { "VARIATION",    orvani::palette::lightBlue,  { 555, 322, 529, 156 }, false, ShownOn::strikePage,
      "Wie weit jeder Schlag zufällig vom eingestellten Klang abweicht" },
};
// clang-format on

bool isShownOn(const PanelLayout& panel, TumbaloEditor::Page page)
{
    return panel.shownOn == ShownOn::bothPages
        || panel.shownOn == (page == TumbaloEditor::Page::sound ? ShownOn::soundPage : ShownOn::strikePage);
}

constexpr int kTimerHz = 30;
constexpr int kLowestKey = 36, kHighestKey = 96;     // C1, the first pad note, to C6, the last chromatic one
constexpr float kPadStep = 1076.0f / drum::kNumPads; // twelve cells from x 16 to 1084
constexpr float kWhiteKeyWidth = 1068.0f / 36.0f;    // C1 to C6 fill the keyboard exactly

// A row of buttons for a choice parameter, from its row of the parameter table.
ChoiceButtons makeRow(P param)
{
    const auto& info = drum::padParamInfo(param);
    juce::StringArray labels, tooltips;
    for (int i = 0; i < info.choices->count; ++i)
    {
        labels.add(text(info.choices->names[i]));
        if (info.choiceTooltips != nullptr)
            tooltips.add(text(info.choiceTooltips[i]));
    }
    return ChoiceButtons(labels, tooltips, info.choices == &drum::kWaveChoices);
}

} // namespace

TumbaloEditor::TumbaloEditor(TumbaloProcessor& p)
    : juce::AudioProcessorEditor(p),
      processorRef(p),
      tooltipWindow(this, 600),
      content(p.getEdition() == Edition::multiOutput ? text("TUMBALO OASE · MEHRKANAL") : juce::String("TUMBALO OASE")),
      kitBrowser(p),
      wave1Buttons(makeRow(P::wave1)),
      wave2Buttons(makeRow(P::wave2)),
      noiseTypeButtons(makeRow(P::noiseType)),
      filterTypeButtons(makeRow(P::filterType)),
      groupButtons(makeRow(P::group)),
      diceButton("Zufall"),
      resetButton(text("Zurücksetzen")),
      undoButton(text("Rückgängig")),
      redoButton("Wiederholen"),
      soundPageButton("Klang"),
      strikePageButton("Dynamik"),
      keyboard(p.getKeyboardState(), p.getPadSelection())
{
    // The framework's own windows the editor opens (file browsers) then speak German too.
    frameworktexts::speakGerman();
    setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(content);

    const juce::URL website(TUMBALO_WEBSITE);
    websiteButton.setURL(website);
    websiteButton.setTooltip(website.getDomain());
    websiteButton.setTitle("Orvani Soft Website");
    content.addAndMakeVisible(websiteButton);

    addCaption(kitCaption, "KIT");
    kitBrowser.onProblem = [this](const juce::String& title, const juce::String& message) { tell(title, message); };
    content.addAndMakeVisible(kitBrowser);

    auto& parameters = processorRef.getParameterState();
    addCaption(roomCaption, "RAUM");
    roomSlider.setSliderStyle(juce::Slider::LinearBar);
    roomSlider.setTooltip(
        text("Größe des gemeinsamen Raums. Wie viel jedes Pad hineinschickt, stellt „Raum“ im Ausgang ein."));
    content.addAndMakeVisible(roomSlider);
    roomAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, ids::roomSize,
                                                                                            roomSlider);

    addCaption(gainCaption, text("LAUTSTÄRKE"));
    gainSlider.setSliderStyle(juce::Slider::LinearBar);
    gainSlider.setTooltip("Ausgangspegel");
    content.addAndMakeVisible(gainSlider);
    gainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, ids::gain,
                                                                                            gainSlider);

    hintLabel.setText(
        text("Pads nach General MIDI ab C1  ·  C3 bis C6 spielt das gewählte Pad chromatisch, C4 = Grundton"),
        juce::dontSendNotification);
    hintLabel.setColour(juce::Label::textColourId, orvani::palette::greyBlue);
    hintLabel.setJustificationType(juce::Justification::centredRight);
    content.addAndMakeVisible(hintLabel);

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        auto* cell = pads.add(new PadButton(p.getPadSelection(), p.getKeyboardState(), pad));
        cell->onMenuRequested = [this, pad] { showPadMenu(pad); };
        content.addAndMakeVisible(cell);
    }

    content.addAndMakeVisible(soundDisplay);
    for (auto* row : { &wave1Buttons, &wave2Buttons, &noiseTypeButtons, &filterTypeButtons, &groupButtons })
        content.addAndMakeVisible(*row);

    addCaption(groupCaption, "GRUPPE");

    diceButton.setTooltip(text("Würfelt einen neuen Klang für das gewählte Pad. Pegel, Panorama und Raum bleiben."));
    diceButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    diceButton.onClick = [this] { randomizePad(processorRef.getPadSelection().current()); };
    resetButton.setTooltip(text("Setzt das gewählte Pad auf den Klang des geladenen Kits zurück"));
    resetButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    resetButton.onClick = [this] { resetPad(processorRef.getPadSelection().current()); };
    content.addAndMakeVisible(diceButton);
    content.addAndMakeVisible(resetButton);

    undoButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    redoButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    undoButton.onClick = [this] {
        processorRef.getEditHistory().undo();
        showHistory();
    };
    redoButton.onClick = [this] {
        processorRef.getEditHistory().redo();
        showHistory();
    };
    content.addAndMakeVisible(undoButton);
    content.addAndMakeVisible(redoButton);

    soundPageButton.setTooltip(
        text("Oszillatoren, Geräusch, Filter, Verstärker und Ausgang: der Klang eines vollen Schlags"));
    strikePageButton.setTooltip(text("Wie der Anschlag und der Zufall jeden Schlag verändern"));
    soundPageButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    strikePageButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    soundPageButton.onClick = [this] { showPage(Page::sound); };
    strikePageButton.onClick = [this] { showPage(Page::strike); };
    content.addAndMakeVisible(soundPageButton);
    content.addAndMakeVisible(strikePageButton);
    setWantsKeyboardFocus(true);

    for (const auto& info : drum::kPadParamTable)
        if (info.choices == nullptr)
            addKnob(info.param);
    for (int panel = 0; panel < drum::kNumPanels; ++panel)
        if (kPanels[panel].note != nullptr)
        {
            auto& note = panelNotes[static_cast<std::size_t>(panel)];
            note.setText(text(kPanels[panel].note), juce::dontSendNotification);
            note.setColour(juce::Label::textColourId, orvani::palette::greyBlue);
            content.addChildComponent(note);
        }
    showPage(Page::sound);

    keyboard.setAvailableRange(kLowestKey, kHighestKey);
    keyboard.setOctaveForMiddleC(3);
    keyboard.setScrollButtonsVisible(false);
    keyboard.setKeyPressBaseOctave(5);
    keyboard.setMidiChannel(notemap::kDrumChannel);
    keyboard.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, orvani::palette::keyWhite);
    keyboard.setColour(juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour(0xff030a18));
    keyboard.setColour(juce::MidiKeyboardComponent::keySeparatorLineColourId,
                       orvani::palette::midBlue.withAlpha(static_cast<juce::uint8>(0x8c)));
    keyboard.setColour(juce::MidiKeyboardComponent::textLabelColourId, orvani::palette::deepBlue);
    keyboard.setColour(juce::MidiKeyboardComponent::shadowColourId, juce::Colour(0x59000000));
    content.addAndMakeVisible(keyboard);

    // Hits from before the editor opened light nothing.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        lastPadHits[pad] = processorRef.getPadActivity().hits(pad);

    content.sendLookAndFeelChange();
    showPad(processorRef.getPadSelection().current());
    timerCallback(); // selects the current kit in the box and renders the display

    setResizable(true, true);
    setResizeLimits(825, 600, 2200, 1600);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(kDesignWidth) / kDesignHeight);
    setSize(kDesignWidth, kDesignHeight);
    startTimerHz(kTimerHz);
}

TumbaloEditor::~TumbaloEditor() { setLookAndFeel(nullptr); }

void TumbaloEditor::addCaption(juce::Label& label, const juce::String& captionText)
{
    label.setText(captionText, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredRight);
    content.addAndMakeVisible(label);
}

void TumbaloEditor::addKnob(drum::PadParam param)
{
    const auto& info = drum::padParamInfo(param);
    auto knob = std::make_unique<Knob>();
    knob->param = param;
    knob->slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 84, 18);
    knob->slider.setTooltip(text(info.tooltip));
    knob->slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi,
                                     true);
    content.addAndMakeVisible(knob->slider);
    knob->label.setText(text(info.label), juce::dontSendNotification);
    knob->label.setJustificationType(juce::Justification::centred);
    content.addAndMakeVisible(knob->label);
    knobs.push_back(std::move(knob));
}

ChoiceButtons& TumbaloEditor::rowFor(drum::PadParam param)
{
    const std::pair<P, ChoiceButtons*> rows[] = { { P::wave1, &wave1Buttons },
                                                  { P::wave2, &wave2Buttons },
                                                  { P::noiseType, &noiseTypeButtons },
                                                  { P::filterType, &filterTypeButtons },
                                                  { P::group, &groupButtons } };
    for (const auto& [rowParam, row] : rows)
        if (rowParam == param)
            return *row;
    jassertfalse; // every choice parameter has its row
    return groupButtons;
}

void TumbaloEditor::resized()
{
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(kDesignWidth);
    content.setBounds(0, 0, kDesignWidth, kDesignHeight);
    // A host may size the editor to nothing before showing it. A zero scale has no inverse (mouse
    // positions could not be mapped back), so the content keeps its last scale until there is room.
    if (scale > 0.0f)
        content.setTransform(juce::AffineTransform::scale(scale));

    websiteButton.setBounds(18, 8, 350, 92);
    undoButton.setBounds(404, 12, 96, 30);
    redoButton.setBounds(500, 12, 96, 30);
    // Under the history pair, clear of the title's rule, which ends at x 452.
    soundPageButton.setBounds(460, 50, 68, 24);
    strikePageButton.setBounds(528, 50, 68, 24);
    kitCaption.setBounds(600, 12, 80, 30);
    kitBrowser.setBounds(690, 12, 392, 30);
    roomCaption.setBounds(600, 50, 80, 24);
    roomSlider.setBounds(690, 50, 170, 24);
    gainCaption.setBounds(866, 50, 96, 24);
    gainSlider.setBounds(968, 50, 114, 24);
    hintLabel.setBounds(440, 80, 642, 22);
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setBounds(16 + juce::roundToInt(static_cast<float>(i) * kPadStep), 112, 82, 88);
    soundDisplay.setBounds(16, 208, 1068, 104);

    for (int panel = 0; panel < drum::kNumPanels; ++panel)
        layoutPanel(panel);
    groupCaption.setBounds(415, 516, 62, 24); // the group row sits in the amplifier's header band
    groupButtons.setBounds(483, 516, 198, 24);
    diceButton.setBounds(715, 516, 178, 24); // and the dice and reset pair in the output's
    resetButton.setBounds(893, 516, 179, 24);
    keyboard.setBounds(16, 654, 1068, 132);
    keyboard.setKeyWidth(kWhiteKeyWidth);
}

// The panel's knobs side by side in equal slots, in table order, under its header band.
void TumbaloEditor::layoutPanel(int index)
{
    const auto& panel = kPanels[index];
    const int x = panel.bounds.getX(), y = panel.bounds.getY(), w = panel.bounds.getWidth();

    std::vector<Knob*> inPanel;
    for (auto& knob : knobs)
        if (static_cast<int>(drum::padParamInfo(knob->param).panel) == index)
            inPanel.push_back(knob.get());
    for (const auto& info : drum::kPadParamTable)
        if (info.choices != nullptr && static_cast<int>(info.panel) == index && panel.rowInHeaderBand)
            rowFor(info.param).setBounds(x + 12, y + 28, w - 24, 24);
    panelNotes[static_cast<std::size_t>(index)].setBounds(x + 12, y + 28, w - 24, 24);

    if (inPanel.empty())
        return;
    const float slot = static_cast<float>(w - 8) / static_cast<float>(inPanel.size());
    for (std::size_t d = 0; d < inPanel.size(); ++d)
    {
        const int a = slotEdge(static_cast<int>(d), slot), b = slotEdge(static_cast<int>(d) + 1, slot);
        inPanel[d]->label.setBounds(x + 4 + a, y + 58, b - a, 16);
        inPanel[d]->slider.setBounds(x + 8 + a, y + 74, b - a - 8, 78);
    }
}

// Shows the panels of `shown`, with their knobs, rows and frames, and hides the rest.
void TumbaloEditor::showPage(Page shown)
{
    page = shown;
    soundPageButton.setToggleState(page == Page::sound, juce::dontSendNotification);
    strikePageButton.setToggleState(page == Page::strike, juce::dontSendNotification);

    std::vector<EditorCanvas::Panel> frames;
    for (int panel = 0; panel < drum::kNumPanels; ++panel)
    {
        const bool shownHere = isShownOn(kPanels[panel], page);
        if (shownHere)
            frames.push_back({ kPanels[panel].bounds, text(kPanels[panel].title), kPanels[panel].colour });
        if (kPanels[panel].note != nullptr)
            panelNotes[static_cast<std::size_t>(panel)].setVisible(shownHere);
    }
    content.setPanels(std::move(frames));

    for (auto& knob : knobs)
    {
        const bool shownHere = isShownOn(kPanels[static_cast<int>(drum::padParamInfo(knob->param).panel)], page);
        knob->slider.setVisible(shownHere);
        knob->label.setVisible(shownHere);
    }
    for (const auto& info : drum::kPadParamTable)
        if (info.choices != nullptr)
            rowFor(info.param).setVisible(isShownOn(kPanels[static_cast<int>(info.panel)], page));
}

void TumbaloEditor::showPad(int pad)
{
    currentPad = pad;
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setSelected(i == pad);

    auto& parameters = processorRef.getParameterState();
    for (auto& knob : knobs)
    {
        knob->attachment.reset();
        knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            parameters, padParamId(pad, knob->param), knob->slider);
    }
    for (const auto& info : drum::kPadParamTable)
        if (info.choices != nullptr)
            if (auto* parameter = processorRef.getPadParameters().parameter(pad, info.param))
                rowFor(info.param).bind(*parameter);
    keyboard.repaint();
    showSound(pad);
}

void TumbaloEditor::timerCallback()
{
    const int pad = processorRef.getPadSelection().current();
    if (pad != currentPad)
        showPad(pad);

    const auto& activity = processorRef.getPadActivity();
    const auto& assignment = processorRef.getOutputAssignment();
    for (int i = 0; i < drum::kNumPads; ++i)
    {
        const bool ownOutput = processorRef.getEdition() == Edition::multiOutput && assignment.hasOwnOutput(i);
        pads[i]->setMark(ownOutput ? padoutputmenu::ownOutputMark() : juce::String());
        const int hits = activity.hits(i);
        if (hits == lastPadHits[i])
        {
            pads[i]->fade();
            continue;
        }
        lastPadHits[i] = hits;
        pads[i]->showStrike(activity.lastVelocity(i));
        if (i == pad)
            soundDisplay.flashStrike();
    }
    soundDisplay.fade();
    showSound(pad);
    showHistory();
}

void TumbaloEditor::showHistory()
{
    auto& history = processorRef.getEditHistory();
    const auto undoName = history.undoName(), redoName = history.redoName();
    undoButton.setEnabled(undoName.isNotEmpty());
    redoButton.setEnabled(redoName.isNotEmpty());
    undoButton.setTooltip(undoName.isNotEmpty() ? text("Rückgängig: ") + undoName
                                                : text("Nichts rückgängig zu machen"));
    redoButton.setTooltip(redoName.isNotEmpty() ? "Wiederholen: " + redoName : "Nichts zu wiederholen");
}

bool TumbaloEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (!mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    auto& history = processorRef.getEditHistory();
    if ((code == 'Z' || code == 'z') && !mods.isShiftDown())
        history.undo();
    else if (code == 'Z' || code == 'z' || code == 'Y' || code == 'y')
        history.redo();
    else
        return false;
    showHistory();
    return true;
}

void TumbaloEditor::perform(const char* action, int pad, const std::function<void()>& edit)
{
    processorRef.getEditHistory().perform(text(action) + " auf " + text(drum::kPads[pad].name), edit);
    showHistory();
}

// The preview of the pad and the kit it came from, marked once edited.
void TumbaloEditor::showSound(int pad)
{
    const auto edited = processorRef.getKitOrigin().isEdited() ? text(" (geändert)") : juce::String();
    soundDisplay.show(pad, processorRef.getPadParameters().record(pad), processorRef.getKitName() + edited);
    kitBrowser.refresh();
}

void TumbaloEditor::showPadMenu(int pad)
{
    padMenu(pad).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(pads[pad]));
}

juce::PopupMenu TumbaloEditor::padMenu(int pad)
{
    juce::PopupMenu menu;
    menu.addItem("Kopieren", [this, pad] { copyPad(pad); });
    menu.addItem(text("Einfügen"), padclipboard::paste().has_value(), false, [this, pad] { pastePad(pad); });
    menu.addSeparator();
    menu.addItem(text("Zurücksetzen"), [this, pad] { resetPad(pad); });
    menu.addItem("Zufall", [this, pad] { randomizePad(pad); });
    menu.addSeparator();
    menu.addItem(text("Pad speichern…"), [this, pad] { savePad(pad); });
    menu.addItem(text("Pad laden…"), [this, pad] { loadPad(pad); });
    menu.addSeparator();
    menu.addItem(text("Pad exportieren…"), [this, pad] { exportPad(pad); });
    menu.addItem(text("Kit exportieren…"), [this] { exportKit(); });
    if (processorRef.getEdition() == Edition::multiOutput)
    {
        menu.addSeparator();
        padoutputmenu::addItems(menu, processorRef.getOutputAssignment(), pad,
                                [this](const juce::String& stepName, const std::function<void()>& edit) {
                                    processorRef.getEditHistory().perform(stepName, edit);
                                    timerCallback();
                                });
    }
    return menu;
}

void TumbaloEditor::tell(const juce::String& title, const juce::String& message)
{
    if (reporter)
    {
        reporter(title, message);
        return;
    }
    dialogs.tell(title, message);
}

void TumbaloEditor::copyPad(int pad) { padclipboard::copy(processorRef.getPadParameters().record(pad)); }

void TumbaloEditor::pastePad(int pad)
{
    if (const auto copied = padclipboard::paste())
        perform("Einfügen", pad, [&] { processorRef.getPadParameters().apply(pad, *copied); });
}

void TumbaloEditor::randomizePad(int pad)
{
    auto& padParameters = processorRef.getPadParameters();
    perform("Zufall", pad, [&] { padParameters.apply(pad, rollPad(random, padParameters.record(pad))); });
    // Play the new sound once; the processor picks it up with the settings just written.
    auto& keyboardState = processorRef.getKeyboardState();
    keyboardState.noteOn(notemap::kDrumChannel, drum::kPads[pad].note, 0.9f);
    keyboardState.noteOff(notemap::kDrumChannel, drum::kPads[pad].note, 0.0f);
}

void TumbaloEditor::resetPad(int pad)
{
    perform("Zurücksetzen", pad,
            [&] { processorRef.getPadParameters().apply(pad, processorRef.getKitOrigin().kitPad(pad)); });
}

void TumbaloEditor::savePad(int pad)
{
    const SoundLibrary library;
    library.padFolder().createDirectory();
    chooseFileToWrite(text("Pad speichern"), library.padFileFor(text(drum::kPads[pad].name)), "json",
                      [this, pad](const juce::File& file) { savePadFile(pad, file); });
}

void TumbaloEditor::chooseFileToWrite(const juce::String& title, const juce::File& suggested,
                                      const juce::String& extension, std::function<void(const juce::File&)> write)
{
    fileChooser = std::make_unique<juce::FileChooser>(title, suggested, "*." + extension);
    const auto mode = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync(mode, [this, extension, write](const juce::FileChooser& chooser) {
        const auto chosen = chooser.getResult();
        if (chosen == juce::File())
            return;
        // The chooser asked about the name as typed; with the extension added it may be another file.
        const auto file = chosen.withFileExtension(extension);
        if (file == chosen || !file.exists())
            write(file);
        else
            dialogs.ask(text("Datei ersetzen?"), text("„") + file.getFileName() + text("“ gibt es schon. Ersetzen?"),
                        "Ersetzen", [write, file] { write(file); });
    });
}

void TumbaloEditor::loadPad(int pad)
{
    const SoundLibrary library;
    library.padFolder().createDirectory();
    fileChooser = std::make_unique<juce::FileChooser>(text("Pad laden"), library.padFolder(), "*.json");
    const auto mode = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    fileChooser->launchAsync(mode, [this, pad](const juce::FileChooser& chooser) {
        if (chooser.getResult() != juce::File())
            loadPadFile(pad, chooser.getResult());
    });
}

bool TumbaloEditor::savePadFile(int pad, const juce::File& file)
{
    const kitfile::Pad saved { file.getFileNameWithoutExtension().toStdString(),
                               processorRef.getPadParameters().record(pad) };
    // The file chooser has asked before replacing a file.
    if (SoundLibrary::write(file, kitfile::writePad(saved), true) == SoundLibrary::Saved::saved)
        return true;
    tell(text("Pad nicht gespeichert"),
         text("„") + file.getFullPathName()
             + text("“ ließ sich nicht schreiben. Das Pad ist unverändert; bitte den Ordner prüfen."));
    return false;
}

bool TumbaloEditor::loadPadFile(int pad, const juce::File& file)
{
    const auto loaded = SoundLibrary::readPad(file);
    if (!loaded.content)
    {
        tell(text("Pad nicht geladen"), loaded.message);
        return false;
    }
    processorRef.getPadSelection().select(pad); // selecting is not an edit: outside the step
    perform("Pad laden", pad, [&] { processorRef.getPadParameters().apply(pad, loaded.content->params); });
    return true;
}

void TumbaloEditor::exportPad(int pad)
{
    askExportChoice(text("Pad exportieren"), [this, pad](const kitexport::Options& options) {
        const auto folder = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
        chooseFileToWrite(text("Pad als WAV-Datei exportieren"), folder.getChildFile(kitexport::padFileName(pad)),
                          "wav", [this, pad, options](const juce::File& file) { startPadExport(pad, file, options); });
    });
}

void TumbaloEditor::exportKit()
{
    askExportChoice(text("Kit exportieren"), [this](const kitexport::Options& options) {
        fileChooser = std::make_unique<juce::FileChooser>(
            text("Ordner für das Kit wählen"), juce::File::getSpecialLocation(juce::File::userMusicDirectory));
        const auto mode = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
        fileChooser->launchAsync(mode, [this, options](const juce::FileChooser& chooser) {
            if (chooser.getResult() == juce::File())
                return;
            // The kit gets a folder of its own inside the one chosen.
            const auto folder = chooser.getResult().getChildFile(SoundLibrary::fileNameFor(processorRef.getKitName()));
            if (!folder.exists())
                startKitExport(folder, options);
            else
                dialogs.ask(text("Kit-Ordner ersetzen?"),
                            text("„") + folder.getFullPathName()
                                + text("“ gibt es schon. Die Dateien des Kits darin ersetzen?"),
                            "Ersetzen", [this, folder, options] { startKitExport(folder, options); });
        });
    });
}

void TumbaloEditor::askExportChoice(const juce::String& title, std::function<void(const kitexport::Options&)> then)
{
    exportDialog.ask(title, exportSettings.load(processorRef.getSampleRate()),
                     [this, then](const ExportChoice& choice) {
                         // Remembered before the file is chosen: a chooser cancelled still keeps it.
                         exportSettings.save(choice);
                         then(choice.options());
                     });
}

kitexport::Options TumbaloEditor::exportOptions() const
{
    return exportSettings.load(processorRef.getSampleRate()).options();
}

void TumbaloEditor::tellExportBusy()
{
    tell(text("Export läuft noch"), text("Bitte warten, bis der laufende Export fertig ist, und dann noch einmal."));
}

bool TumbaloEditor::startPadExport(int pad, const juce::File& file, const kitexport::Options& options)
{
    const auto params = processorRef.getPadParameters().record(pad);
    const auto roomSize = kitexport::kitOf(processorRef).roomSize;
    const bool started = exporter.start(
        [file, params, roomSize, options](const std::function<bool()>&) {
            return kitexport::exportPad(file, params, roomSize, options);
        },
        [this, file](const kitexport::Result& result) {
            if (result.written && result.loweredDecibels > 0.0f)
                tell(text("Pad exportiert"),
                     text("„") + file.getFullPathName() + text("“ ist geschrieben, ")
                         + valuetext::decimal(result.loweredDecibels, 1).replaceCharacter('.', ',')
                         + text(" dB leiser als im Plug-in, damit nichts übersteuert."));
            else if (result.written)
                tell(text("Pad exportiert"), text("„") + file.getFullPathName() + text("“ ist geschrieben."));
            else
                tell(text("Pad nicht exportiert"), result.problem);
        });
    if (!started)
        tellExportBusy();
    return started;
}

bool TumbaloEditor::startKitExport(const juce::File& folder, const kitexport::Options& options)
{
    const auto kit = kitexport::kitOf(processorRef);
    const bool started = exporter.start(
        [folder, kit, options](const std::function<bool()>& stopRequested) {
            return kitexport::exportKit(folder, kit, options, stopRequested);
        },
        [this, folder, kit](const kitexport::Result& result) {
            if (result.written)
                tell(text("Kit exportiert"), text("Die zwölf Pads und „") + kitexport::sfzFileName(kit.name)
                                                 + text("“ für Sampler liegen in „") + folder.getFullPathName()
                                                 + text("“."));
            else
                tell(text("Kit nicht exportiert"), result.problem);
        });
    if (!started)
        tellExportBusy();
    return started;
}
