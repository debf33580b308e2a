#include "gui/TumbaloEditor.h"

namespace
{
using P = drum::PadParam;
using juce::String;

String text(const char* utf8) { return String::fromUTF8(utf8); }

struct ChoiceRowEntry
{
    const char* labels[4];
    const char* tooltips[4]; // null where the label serves as tooltip
    bool waveSymbols;
};

const ChoiceRowEntry kWaveRow { { "Sinus", "Dreieck", "Sägezahn", "Rechteck" },
                         { "Sinus: rund und tief, die klassische Bassdrum",
                           "Dreieck: etwas heller, gut fuer Snare-Felle und Toms", "Sägezahn: scharf und obertonreich",
                           "Rechteck: hohl und hart, für Kuhglocke und Zaps" },
                         true };
const ChoiceRowEntry kWave2Row { { "Sinus", "Dreieck", "Sägezahn", "Rechteck" }, {}, true };
const ChoiceRowEntry kNoiseRow { { "Weiß", "Metall", "Knistern", "Klatschen" },
                          { "Weißes Rauschen, mit der Farbe dunkler oder heller",
                            "Sechs schräg gestimmte Rechtecke: HiHats und Becken. Die Farbe verschiebt die Tonhöhe.",
                            "Einzelne Knackser, mit der Farbe dichter oder dünner",
                            "Mehrere schnelle Rauschstöße hintereinander, wie Händeklatschen" },
                          false };
const ChoiceRowEntry kFilterRow { { "Tiefpass", "Bandpass", "Hochpass" },
                           { "Lässt die Tiefen durch", "Nur ein Band um den Cutoff", "Nimmt die Tiefen weg" },
                           false };
const ChoiceRowEntry kGroupRow { { "Aus", "A", "B", "C" },
                          { "Keine Sperrgruppe",
                            "Pads derselben Gruppe schneiden sich gegenseitig ab (z. B. HiHat zu und offen)",
                            "Pads derselben Gruppe schneiden sich gegenseitig ab",
                            "Pads derselben Gruppe schneiden sich gegenseitig ab" },
                          false };

juce::StringArray list(const char* const (&items)[4])
{
    juce::StringArray out;
    for (const char* item : items)
        if (item != nullptr)
            out.add(text(item));
    return out;
}

ChoiceButtons makeRow(const ChoiceRowEntry& row) { return ChoiceButtons(list(row.labels), list(row.tooltips), row.waveSymbols); }

struct KnobEntry
{
    P param;
    const char* name;
    const char* help;
};

// The 23 knobs in order; the five settings with a choice row have none.
const KnobEntry kKnobs[] = {
    { P::pitch, "Tonhöhe", "Grundton von Oszillator 1" },
    { P::pitchEnv, "Hülle", "Um wie viele Halbtöne der Ton beim Anschlag höher startet – der typische Bassdrum-Plopp" },
    { P::pitchDecay, "Abfall", "Wie schnell die Tonhöhe auf den Grundton fällt" },
    { P::oscLevel, "Pegel", "Lautstaerke der beiden Oszillatoren" },
    { P::detune, "Verstimmung", "Abstand von Oszillator 2 zu Oszillator 1 in Halbtönen" },
    { P::mix, "Mix", "Verhältnis Oszillator 1 zu Oszillator 2" },
    { P::fm, "FM", "Oszillator 2 moduliert die Phase von Oszillator 1: von glockig bis metallisch" },
    { P::ring, "Ring", "Ringmodulation der beiden Oszillatoren: unharmonisch, blechern" },
    { P::noise, "Menge", "Lautstärke des Geräuschs" },
    { P::noiseColour, "Farbe", "Links dunkel, rechts hell. Bei Metall die Tonlage, bei Knistern die Dichte." },
    { P::noiseDecay, "Abfall", "Ausklingzeit des Geräuschs, unabhängig vom Ton – z. B. der Teppich der Snare" },
    { P::click, "Klick", "Kurzer Impuls beim Anschlag, damit der Schlag durchsetzt" },
    { P::cutoff, "Cutoff", "Grenzfrequenz des Filters" },
    { P::resonance, "Resonanz", "Betonung an der Grenzfrequenz – weit aufgedreht pfeift das Filter" },
    { P::filterEnv, "Hülle", "Wie weit das Filter beim Anschlag auf- (rechts) oder zugeht (links)" },
    { P::filterDecay, "Abfall", "Wie schnell die Filterhülle zurückgeht" },
    { P::attack, "Anstieg", "Einschwingzeit – bei Trommeln meist 0" },
    { P::decay, "Abfall", "Ausklingzeit des Tons" },
    { P::drive, "Verzerrung", "Sättigung bis Zerstörung – macht den Klang dichter und länger" },
    { P::level, "Pegel", "Lautstärke des Pads" },
    { P::pan, "Panorama", "Links oder rechts im Stereobild" },
    { P::velocity, "Anschlag", "Wie stark die Anschlagstärke die Lautstärke ändert" },
    { P::room, "Raum", "Wie viel dieses Pad in den gemeinsamen Raum schickt" },
};

constexpr int kTimerHz = 30;
constexpr float kGlowDecay = 0.84f, kFlashDecay = 0.85f, kFadeFloor = 0.02f;
} // namespace

TumbaloEditor::TumbaloEditor(TumbaloProcessor& p)
    : juce::AudioProcessorEditor(p),
      processor(p),
      tooltipWindow(this, 600),
      soundDisplay(p),
      wave1Buttons(makeRow(kWaveRow)),
      wave2Buttons(makeRow(kWave2Row)),
      noiseTypeButtons(makeRow(kNoiseRow)),
      filterTypeButtons(makeRow(kFilterRow)),
      groupButtons(makeRow(kGroupRow)),
      diceButton("Zufall"),
      resetButton(text("Zurücksetzen")),
      keyboard(p.keyboardState, p)
{
    setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(content);

    const juce::URL website(TUMBALO_WEBSITE_URL);
    websiteButton.setURL(website);
    websiteButton.setTooltip(website.getDomain());
    websiteButton.setTitle("Orvani Soft Website");
    content.addAndMakeVisible(websiteButton);

    addCaption(kitCaption, "KIT");
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        kitBox.addItem(text(drum::kKitNames[kit]), kit + 1);
    kitBox.setTooltip(text("Werkskit laden. Überschreibt die Klänge aller zwölf Pads."));
    kitBox.onChange = [this] { kitChosen(); };
    content.addAndMakeVisible(kitBox);

    addCaption(roomCaption, "RAUM");
    roomSlider.setSliderStyle(juce::Slider::LinearBar);
    roomSlider.setTooltip(text("Größe des gemeinsamen Raums. Wie viel jedes Pad hineinschickt, stellt „Raum“ im Ausgang ein."));
    content.addAndMakeVisible(roomSlider);
    roomAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.parameters, "roomSize", roomSlider);

    addCaption(gainCaption, text("LAUTSTÄRKE"));
    gainSlider.setSliderStyle(juce::Slider::LinearBar);
    gainSlider.setTooltip("Ausgangspegel");
    content.addAndMakeVisible(gainSlider);
    gainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.parameters, "gain", gainSlider);

    hintLabel.setText(text("Pads nach General MIDI ab C1  ·  C3 bis C6 spielt das gewählte Pad chromatisch, C4 = Grundton"),
                      juce::dontSendNotification);
    hintLabel.setColour(juce::Label::textColourId, juce::Colour(0xffa9bbd6));
    hintLabel.setJustificationType(juce::Justification::centredRight);
    content.addAndMakeVisible(hintLabel);

    for (int pad = 0; pad < drum::kNumPads; ++pad)
        content.addAndMakeVisible(pads.add(new PadButton(processor, pad)));

    content.addAndMakeVisible(soundDisplay);
    for (auto* row : { &wave1Buttons, &wave2Buttons, &noiseTypeButtons, &filterTypeButtons, &groupButtons })
        content.addAndMakeVisible(*row);

    addCaption(groupCaption, "GRUPPE");

    diceButton.setTooltip(text("Würfelt einen neuen Klang für das gewählte Pad. Pegel, Panorama und Raum bleiben."));
    diceButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    diceButton.onClick = [this] { randomizePad(); };
    resetButton.setTooltip(text("Setzt das gewählte Pad auf den Klang des geladenen Kits zurück"));
    resetButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    resetButton.onClick = [this] { resetPad(); };
    content.addAndMakeVisible(diceButton);
    content.addAndMakeVisible(resetButton);

    for (const KnobEntry& knob : kKnobs)
        addKnob(knob.param, text(knob.name), text(knob.help));

    keyboard.setAvailableRange(36, 96);
    keyboard.setOctaveForMiddleC(3);
    keyboard.setScrollButtonsVisible(false);
    keyboard.setKeyPressBaseOctave(5);
    keyboard.setMidiChannel(10);
    keyboard.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour(0xfff4f8ff));
    keyboard.setColour(juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour(0xff030a18));
    keyboard.setColour(juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour(0x8c2f5f9e));
    keyboard.setColour(juce::MidiKeyboardComponent::textLabelColourId, juce::Colour(0xff12386e));
    keyboard.setColour(juce::MidiKeyboardComponent::shadowColourId, juce::Colour(0x59000000));
    content.addAndMakeVisible(keyboard);

    // Hits from before the editor opened light nothing.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        lastPadHits[pad] = processor.padHits[pad].load();

    content.sendLookAndFeelChange();
    showPad(selectedPad());
    timerCallback(); // selects the current kit in the box and renders the display

    setResizable(true, true);
    setResizeLimits(825, 600, 2200, 1600);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(kDesignWidth) / kDesignHeight);
    setSize(kDesignWidth, kDesignHeight);
    startTimerHz(kTimerHz);
}

TumbaloEditor::~TumbaloEditor() { setLookAndFeel(nullptr); }

int TumbaloEditor::selectedPad() const
{
    return juce::jlimit(0, drum::kNumPads - 1, juce::roundToInt(processor.selectedPadValue->load()));
}

void TumbaloEditor::addCaption(juce::Label& label, const juce::String& captionText)
{
    label.setText(captionText, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredRight);
    content.addAndMakeVisible(label);
}

void TumbaloEditor::addKnob(drum::PadParam param, const juce::String& name, const juce::String& help)
{
    auto knob = std::make_unique<Knob>();
    knob->param = param;
    knob->slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 84, 18);
    knob->slider.setTooltip(help);
    knob->slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    content.addAndMakeVisible(knob->slider);
    knob->label.setText(name, juce::dontSendNotification);
    knob->label.setJustificationType(juce::Justification::centred);
    content.addAndMakeVisible(knob->label);
    knobs.push_back(std::move(knob));
}

void TumbaloEditor::kitChosen()
{
    const int id = kitBox.getSelectedId();
    // A selection that only mirrors the processor never reloads the kit.
    if (id > 0 && id - 1 != processor.getCurrentKit())
        processor.loadKit(id - 1);
}

void TumbaloEditor::showPad(int pad)
{
    currentPad = pad;
    for (int i = 0; i < pads.size(); ++i)
    {
        auto* cell = pads[i];
        if (cell->selected != (i == pad))
        {
            cell->selected = (i == pad);
            cell->repaint();
        }
    }
    for (auto& knob : knobs)
    {
        knob->attachment.reset();
        knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            processor.parameters, TumbaloProcessor::padParamId(pad, knob->param), knob->slider);
    }
    const std::pair<ChoiceButtons*, P> rows[] = { { &wave1Buttons, P::wave1 },
                                                  { &wave2Buttons, P::wave2 },
                                                  { &noiseTypeButtons, P::noiseType },
                                                  { &filterTypeButtons, P::filterType },
                                                  { &groupButtons, P::group } };
    for (const auto& [row, param] : rows)
        if (auto* parameter = processor.padParameter(pad, param))
            row->bind(*parameter);
    keyboard.repaint();
    soundDisplay.refresh();
}

void TumbaloEditor::timerCallback()
{
    const int pad = selectedPad();
    if (pad != currentPad)
        showPad(pad);

    for (int i = 0; i < drum::kNumPads; ++i)
    {
        auto* cell = pads[i];
        const int hits = processor.padHits[i].load();
        if (hits != lastPadHits[i])
        {
            // The velocity is stored before the counter: it belongs to this hit or a later one.
            lastPadHits[i] = hits;
            cell->level = 0.45f + 0.55f * processor.padVelocity[i].load();
            cell->repaint();
            if (i == pad)
            {
                soundDisplay.flash = 1.0f;
                soundDisplay.repaint();
            }
        }
        else if (cell->level > 0.0f)
        {
            cell->level *= kGlowDecay;
            if (cell->level < kFadeFloor)
                cell->level = 0.0f;
            cell->repaint();
        }
    }

    if (soundDisplay.flash > 0.0f)
    {
        soundDisplay.flash *= kFlashDecay;
        if (soundDisplay.flash < kFadeFloor)
            soundDisplay.flash = 0.0f;
        soundDisplay.repaint();
    }

    soundDisplay.refresh();

    const int kit = processor.getCurrentKit();
    if (kitBox.getSelectedId() != kit + 1)
        kitBox.setSelectedId(kit + 1, juce::dontSendNotification);
}
