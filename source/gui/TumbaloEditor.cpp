/*
 * Builds the plug-in's window and connects its controls to the processor. State flows one way by
 * polling: a timer compares the selected pad and the hit counters with what was last shown and
 * updates pads, display, menus' marks and undo buttons. User actions go to the processor, its edit
 * history or the action helpers, and some refresh at once instead of waiting for the next tick.
 * Everything sits on a canvas of fixed design size that is scaled as a whole.
 */
#include "gui/TumbaloEditor.h"

#include "gui/PadMenu.h"
#include "gui/PadOutputMenu.h"
#include "model/MidiNoteMap.h"
#include "model/ParameterIds.h"
#include "plugin/TumbaloProcessor.h"
#include "text/FrameworkTexts.h"

namespace
{
using orvani::text;

constexpr int kTimerHz = 30;
constexpr int kLowestKey = 36, kHighestKey = 96;     // C1, the first pad note, to C6, the last chromatic one
// With twelve pads the step is about 89.67, which leaves a gap of seven or eight pixels between
// cells 82 wide.
constexpr float kPadStep = 1076.0f / drum::kNumPads; // twelve cells from x 16 to 1084
// Five octaves of seven white keys plus the top C make 36.
constexpr float kWhiteKeyWidth = 1068.0f / 36.0f;    // C1 to C6 fill the keyboard exactly

} // namespace

// Members are built in the order of their declaration, so the canvas exists before the knob area
// that receives it. The callbacks handed over here merely capture the editor and are meant to be
// called once it stands.
TumbaloEditor::TumbaloEditor(TumbaloProcessor& p)
    : juce::AudioProcessorEditor(p),
      processorRef(p),
      tooltipWindow(this, 600),
      content(p.getEdition() == Edition::multiOutput ? text("TUMBALO OASE · MEHRKANAL") : juce::String("TUMBALO OASE")),
      kitBrowser(p),
      knobArea(p, content),
      diceButton("Zufall"),
      resetButton(text("Zurücksetzen")),
      undoButton(text("Rückgängig")),
      redoButton("Wiederholen"),
      soundPageButton("Klang"),
      strikePageButton("Dynamik"),
      keyboard(p.getKeyboardState(), p.getPadSelection()),
      padActions(p, fileChoosers, teller(), [this] { showHistory(); }),
      exports(p, *this, dialogs, fileChoosers, teller())
{
    // The framework's own windows the editor opens (file browsers) then speak German too.
    frameworktexts::speakGerman();
    // The look belongs to the editor and is passed down to the children; the destructor has to
    // detach it again.
    setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(content);

    addBrand();
    addKitRoomAndVolume();
    addPads();
    content.addAndMakeVisible(soundDisplay);
    knobArea.addControls();
    addDiceAndReset();
    addHistoryAndPages();
    // Needs both the knob controls and the page buttons, so it follows the calls that set them up.
    showPage(KnobArea::Page::sound);
    addKeyboard();

    // Hits from before the editor opened light nothing.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        lastPadHits[pad] = processorRef.getPadActivity().hits(pad);

    // Lets the finished tree of children take up the look, since they joined it at different
    // moments.
    content.sendLookAndFeelChange();
    // Sets `currentPad`, so the poll that follows finds the selection unchanged and does not bind
    // the knobs a second time.
    showPad(processorRef.getPadSelection().current());
    timerCallback(); // selects the current kit in the box and renders the display

    setWantsKeyboardFocus(true);
    setResizable(true, true);
    // From 0.75 to 2 times the design size; both limits have the same ratio of 1100 to 800 that
    // the constrainer holds.
    setResizeLimits(825, 600, 2200, 1600);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(kDesignWidth) / kDesignHeight);
    // Setting the size triggers resized(), which places every child, so it comes after all of them
    // have been created. The timer starts last for the same reason.
    setSize(kDesignWidth, kDesignHeight);
    startTimerHz(kTimerHz);
}

void TumbaloEditor::addBrand()
{
    const juce::URL website(TUMBALO_WEBSITE);
    websiteButton.setURL(website);
    websiteButton.setTooltip(website.getDomain());
    websiteButton.setTitle("Orvani Soft Website");
    content.addAndMakeVisible(websiteButton);
}

void TumbaloEditor::addKitRoomAndVolume()
{
    addCaption(kitCaption, "KIT");
    // Problems in the browser take the same route to the user as those of the pad actions and
    // exports.
    kitBrowser.onProblem = teller();
    content.addAndMakeVisible(kitBrowser);

    auto& parameters = processorRef.getParameterState();
    addCaption(roomCaption, "RAUM");
    roomSlider.setSliderStyle(juce::Slider::LinearBar);
    roomSlider.setTooltip(
        text("Größe des gemeinsamen Raums. Wie viel jedes Pad hineinschickt, stellt „Raum“ im Ausgang ein."));
    content.addAndMakeVisible(roomSlider);
    // The attachment links slider and parameter in both directions. It must go before its slider
    // does, which the header ensures by declaring the attachments after the sliders.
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
}

void TumbaloEditor::addPads()
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        // The array owns the cells, and a cell's index equals its pad number; the poll, the
        // selection and the menu all rely on that. The callback copies `pad`, as the loop variable
        // is gone by the time it runs.
        auto* cell = pads.add(new PadButton(processorRef.getPadSelection(), processorRef.getKeyboardState(), pad));
        cell->onMenuRequested = [this, pad] { showPadMenu(pad); };
        content.addAndMakeVisible(cell);
    }
}

void TumbaloEditor::addDiceAndReset()
{
    diceButton.setTooltip(text("Würfelt einen neuen Klang für das gewählte Pad. Pegel, Panorama und Raum bleiben."));
    diceButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    // The selection is read at the click, not here, so the button acts on the pad selected at that
    // moment.
    diceButton.onClick = [this] { padActions.randomize(processorRef.getPadSelection().current()); };
    resetButton.setTooltip(text("Setzt das gewählte Pad auf den Klang des geladenen Kits zurück"));
    resetButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    resetButton.onClick = [this] { padActions.reset(processorRef.getPadSelection().current()); };
    content.addAndMakeVisible(diceButton);
    content.addAndMakeVisible(resetButton);
}

void TumbaloEditor::addHistoryAndPages()
{
    undoButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    redoButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    // Refreshing right away updates the buttons and their tooltips without the delay of up to one
    // poll.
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
    soundPageButton.onClick = [this] { showPage(KnobArea::Page::sound); };
    strikePageButton.onClick = [this] { showPage(KnobArea::Page::strike); };
    content.addAndMakeVisible(soundPageButton);
    content.addAndMakeVisible(strikePageButton);
}

void TumbaloEditor::addKeyboard()
{
    // Keys outside this range are not shown, which together with the key width makes the keyboard
    // fill its bounds.
    keyboard.setAvailableRange(kLowestKey, kHighestKey);
    // Names note 60 C3, so note 36 reads C1 and note 96 reads C6, matching the hint text and the
    // key range.
    keyboard.setOctaveForMiddleC(3);
    keyboard.setScrollButtonsVisible(false);
    // Typing on the computer keyboard starts at note 5 * 12 = 60, the C3 where the chromatic range
    // begins.
    keyboard.setKeyPressBaseOctave(5);
    keyboard.setMidiChannel(notemap::kDrumChannel);
    keyboard.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, orvani::palette::keyWhite);
    keyboard.setColour(juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour(0xff030a18));
    keyboard.setColour(juce::MidiKeyboardComponent::keySeparatorLineColourId,
                       orvani::palette::midBlue.withAlpha(static_cast<juce::uint8>(0x8c)));
    keyboard.setColour(juce::MidiKeyboardComponent::textLabelColourId, orvani::palette::deepBlue);
    keyboard.setColour(juce::MidiKeyboardComponent::shadowColourId, juce::Colour(0x59000000));
    content.addAndMakeVisible(keyboard);
}

// The look is a member and is destroyed before the base class, so the component must let go of it
// first.
TumbaloEditor::~TumbaloEditor() { setLookAndFeel(nullptr); }

void TumbaloEditor::addCaption(juce::Label& label, const juce::String& captionText)
{
    label.setText(captionText, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredRight);
    content.addAndMakeVisible(label);
}

void TumbaloEditor::resized()
{
    // The width alone gives the scale because the aspect ratio is fixed: a window 1650 wide is
    // scaled by 1.5.
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(kDesignWidth);
    content.setBounds(0, 0, kDesignWidth, kDesignHeight);
    // A host may size the editor to nothing before showing it. A zero scale has no inverse (mouse
    // positions could not be mapped back), so the content keeps its last scale until there is room.
    if (scale > 0.0f)
        content.setTransform(juce::AffineTransform::scale(scale));

    // All positions from here on are in design units on the canvas and do not depend on the window
    // size.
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
    // Each position is rounded from the exact step, so errors do not add up: pad 1 begins at 16 +
    // 90 = 106, pad 11 at 16 + 986 = 1002 and ends at 1084.
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setBounds(16 + juce::roundToInt(static_cast<float>(i) * kPadStep), 112, 82, 88);
    soundDisplay.setBounds(16, 208, 1068, 104);

    knobArea.layout();
    diceButton.setBounds(715, 516, 178, 24); // in the output panel's header band
    resetButton.setBounds(893, 516, 179, 24);
    keyboard.setBounds(16, 654, 1068, 132);
    // The width is a fraction, about 29.67; rounding it to 30 would make 36 keys 12 pixels wider
    // than the keyboard.
    keyboard.setKeyWidth(kWhiteKeyWidth);
}

// The page switch and the panels it shows.
void TumbaloEditor::showPage(KnobArea::Page shown)
{
    // Both buttons are set on each change, so exactly one is lit for either page. No notification
    // is sent, as this is itself the answer to a click.
    soundPageButton.setToggleState(shown == KnobArea::Page::sound, juce::dontSendNotification);
    strikePageButton.setToggleState(shown == KnobArea::Page::strike, juce::dontSendNotification);
    knobArea.showPage(shown);
}

void TumbaloEditor::showPad(int pad)
{
    // Remembered for the poll, which calls this method again once the processor's selection
    // differs.
    currentPad = pad;
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setSelected(i == pad);
    knobArea.bind(pad);
    // The keyboard reads the pad selection it was given at construction, so it has to be redrawn
    // when that changes.
    keyboard.repaint();
    showSound(pad);
}

void TumbaloEditor::timerCallback()
{
    const int pad = processorRef.getPadSelection().current();
    // Catches selection changes from any source, since the processor's selection is the one
    // reference and the editor merely follows it.
    if (pad != currentPad)
        showPad(pad);

    const auto& activity = processorRef.getPadActivity();
    const auto& assignment = processorRef.getOutputAssignment();
    for (int i = 0; i < drum::kNumPads; ++i)
    {
        // Marks appear in the multi-output edition for pads that have an output of their own; an
        // empty string takes a mark away.
        const bool ownOutput = processorRef.getEdition() == Edition::multiOutput && assignment.hasOwnOutput(i);
        pads[i]->setMark(ownOutput ? padoutputmenu::ownOutputMark() : juce::String());
        // Strikes are noticed by a changed counter. Several within one tick light the pad once,
        // with the last velocity: a counter going from 4 to 7 is one flash. Pads without a new hit
        // fade a step instead.
        const int hits = activity.hits(i);
        if (hits == lastPadHits[i])
        {
            pads[i]->fade();
            continue;
        }
        lastPadHits[i] = hits;
        pads[i]->showStrike(activity.lastVelocity(i));
        // The display shows one pad, so hits on the others leave its frame dark.
        if (i == pad)
            soundDisplay.flashStrike();
    }
    soundDisplay.fade();
    // Runs on every tick to pick up edits made anywhere, such as by automation; the display itself
    // skips the work when nothing differs.
    showSound(pad);
    showHistory();
}

void TumbaloEditor::showHistory()
{
    auto& history = processorRef.getEditHistory();
    // An empty name means there is no step in that direction, and it decides both the button's
    // state and its tooltip.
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
    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS. Returning false passes
    // the key on, so unhandled keys can still reach the host.
    if (!mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    auto& history = processorRef.getEditHistory();
    // Z without Shift is tested first, so a Z that reaches the next branch must have Shift held.
    // Both letter cases are accepted for the key code.
    if ((code == 'Z' || code == 'z') && !mods.isShiftDown())
        history.undo();
    else if (code == 'Z' || code == 'z' || code == 'Y' || code == 'y')
        history.redo();
    else
        return false;
    showHistory();
    return true;
}

// The preview of the pad and the kit it came from, marked once edited.
void TumbaloEditor::showSound(int pad)
{
    // The mark is part of the name passed on, so the first edit changes the text and the display
    // repaints it.
    const auto edited = processorRef.getKitOrigin().isEdited() ? text(" (geändert)") : juce::String();
    soundDisplay.show(pad, processorRef.getPadParameters().record(pad), processorRef.getKitName() + edited);
    kitBrowser.refresh();
}

void TumbaloEditor::showPadMenu(int pad)
{
    // Returns at once and leaves the menu open, so the timer and the audio host's messages keep
    // running meanwhile.
    padMenu(pad).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(pads[pad]));
}

juce::PopupMenu TumbaloEditor::padMenu(int pad)
{
    // The menu gets its edits wrapped: each runs as one named step of the history, and a poll
    // directly afterwards shows its effect on the pad and the undo button.
    return padmenu::build(pad, padActions, exports, processorRef,
                          [this](const juce::String& stepName, const std::function<void()>& edit) {
                              processorRef.getEditHistory().perform(stepName, edit);
                              timerCallback();
                          });
}

TellUser TumbaloEditor::teller()
{
    // Captures the editor rather than the current `reporter`, so one installed later also receives
    // the messages of parts that already hold this function.
    return [this](const juce::String& title, const juce::String& message) { tell(title, message); };
}

void TumbaloEditor::tell(const juce::String& title, const juce::String& message)
{
    // A reporter, where set, replaces the message box entirely.
    if (reporter)
    {
        reporter(title, message);
        return;
    }
    dialogs.tell(title, message);
}
