/*
 * Builds the knobs and choice rows of one pad, places them in framed panels on the canvas and ties
 * them to a pad's parameters. Two tables drive it: drum::kPadParamTable tells which panel a
 * parameter belongs to and whether it is a choice, kPanels where that panel lies and on which
 * page. addControls() has to run first, because layout(), showPage() and bind() go through the
 * knobs it creates. The controls exist once and are shared by the pads, so changing pad means
 * calling bind() again, while page and layout stay as they are.
 */
#include "gui/KnobArea.h"

#include "gui/OrvaniLookAndFeel.h"
#include "gui/SlotEdges.h"
#include "model/ParameterLayout.h"
#include "plugin/TumbaloProcessor.h"

#include <utility>

namespace
{
using orvani::text;
using P = drum::PadParam;

// Which page shows a panel; the bottom row stays on both.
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
    // Where false, layoutPanel() leaves a choice row alone; the group row in the amplifier panel
    // is placed by layout() instead.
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

bool isShownOn(const PanelLayout& panel, KnobArea::Page page)
{
    // There are just two cases here: a page other than `sound` is treated as the strike page.
    return panel.shownOn == ShownOn::bothPages
        || panel.shownOn == (page == KnobArea::Page::sound ? ShownOn::soundPage : ShownOn::strikePage);
}

// The panel a parameter's knob or row sits in.
const PanelLayout& panelOf(P param) { return kPanels[static_cast<int>(drum::padParamInfo(param).panel)]; }

// A row of buttons for a choice parameter, from its row of the parameter table.
ChoiceButtons makeRow(P param)
{
    // Only for choice parameters: info.choices is used without a check and is null for the ones
    // that get a knob.
    const auto& info = drum::padParamInfo(param);
    juce::StringArray labels, tooltips;
    for (int i = 0; i < info.choices->count; ++i)
    {
        labels.add(text(info.choices->names[i]));
        if (info.choiceTooltips != nullptr)
            tooltips.add(text(info.choiceTooltips[i]));
    }
    // Compared by address, so the flag is set for parameters that point to this very table, not
    // for one with equal names.
    return ChoiceButtons(labels, tooltips, info.choices == &drum::kWaveChoices);
}

} // namespace

// The rows take their labels when constructed, so they are made here, but nothing appears on the
// canvas before addControls().
KnobArea::KnobArea(TumbaloProcessor& processor, EditorCanvas& canvas)
    : processorRef(processor),
      content(canvas),
      wave1Buttons(makeRow(P::wave1)),
      wave2Buttons(makeRow(P::wave2)),
      noiseTypeButtons(makeRow(P::noiseType)),
      filterTypeButtons(makeRow(P::filterType)),
      groupButtons(makeRow(P::group))
{
}

void KnobArea::addControls()
{
    for (auto* row : { &wave1Buttons, &wave2Buttons, &noiseTypeButtons, &filterTypeButtons, &groupButtons })
        content.addAndMakeVisible(*row);
    groupCaption.setText("GRUPPE", juce::dontSendNotification);
    groupCaption.setJustificationType(juce::Justification::centredRight);
    content.addAndMakeVisible(groupCaption);

    // Knobs are created in table order, and layoutPanel() keeps that order from left to right.
    for (const auto& info : drum::kPadParamTable)
        if (info.choices == nullptr)
            addKnob(info.param);
    for (int panel = 0; panel < drum::kNumPanels; ++panel)
        if (kPanels[panel].note != nullptr)
        {
            auto& note = panelNotes[static_cast<std::size_t>(panel)];
            note.setText(text(kPanels[panel].note), juce::dontSendNotification);
            note.setColour(juce::Label::textColourId, orvani::palette::greyBlue);
            // Added without being shown; showPage() decides when a note is visible.
            content.addChildComponent(note);
        }
}

void KnobArea::addKnob(drum::PadParam param)
{
    const auto& info = drum::padParamInfo(param);
    auto knob = std::make_unique<Knob>();
    // Layout, page and binding all find out through this which panel and parameter the knob stands
    // for.
    knob->param = param;
    knob->slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 84, 18);
    knob->slider.setTooltip(text(info.tooltip));
    // Angles run clockwise from the top: 1.25 pi is 225 degrees and 2.75 pi is 495, a sweep of 270
    // with the gap at the bottom and the middle of the range pointing up. The last argument stops
    // the drag at the ends.
    knob->slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi,
                                     true);
    content.addAndMakeVisible(knob->slider);
    knob->label.setText(text(info.label), juce::dontSendNotification);
    knob->label.setJustificationType(juce::Justification::centred);
    content.addAndMakeVisible(knob->label);
    // The canvas refers to the slider and label by address. Holding each Knob by pointer keeps
    // those addresses valid when the vector grows.
    knobs.push_back(std::move(knob));
}

ChoiceButtons& KnobArea::rowFor(drum::PadParam param)
{
    // A new choice parameter needs an entry here as well as its member, its makeRow() call and its
    // place in addControls().
    const std::pair<P, ChoiceButtons*> rows[] = { { P::wave1, &wave1Buttons },
                                                  { P::wave2, &wave2Buttons },
                                                  { P::noiseType, &noiseTypeButtons },
                                                  { P::filterType, &filterTypeButtons },
                                                  { P::group, &groupButtons } };
    for (const auto& [rowParam, row] : rows)
        if (rowParam == param)
            return *row;
    // In a release build the assertion is gone and the group row stands in, so a forgotten entry
    // would move, hide or rebind that row.
    jassertfalse; // every choice parameter has its row
    return groupButtons;
}

void KnobArea::layout()
{
    for (int panel = 0; panel < drum::kNumPanels; ++panel)
        layoutPanel(panel);
    // The panel starts at y 488, so 516 is the same 28 below its top as other header rows. The row
    // ends at 483 + 198 = 681, which is 12 short of the panel's right edge at 693.
    groupCaption.setBounds(415, 516, 62, 24); // the group row sits in the amplifier's header band
    groupButtons.setBounds(483, 516, 198, 24);
}

// The panel's knobs side by side in equal slots, in table order, under its header band.
void KnobArea::layoutPanel(int index)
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
    // Set for panels without a note too; their labels were never added to the canvas, so this
    // shows nothing.
    panelNotes[static_cast<std::size_t>(index)].setBounds(x + 12, y + 28, w - 24, 24);

    // The slot width below divides by the number of knobs.
    if (inPanel.empty())
        return;
    // Leaves 4 units free on either side. Four knobs in a panel 349 wide would get 341 / 4 = 85.25
    // each.
    const float slot = static_cast<float>(w - 8) / static_cast<float>(inPanel.size());
    for (std::size_t d = 0; d < inPanel.size(); ++d)
    {
        // A slot's right edge and its neighbour's left edge come from the same call, so labels
        // meet without gap or overlap even where the slot width is not whole.
        const int a = slotEdge(static_cast<int>(d), slot), b = slotEdge(static_cast<int>(d) + 1, slot);
        inPanel[d]->label.setBounds(x + 4 + a, y + 58, b - a, 16);
        // The slider is 4 narrower than its label on both sides, and ends at y + 152, inside the
        // panel's height of 156.
        inPanel[d]->slider.setBounds(x + 8 + a, y + 74, b - a - 8, 78);
    }
}

void KnobArea::showPage(Page page)
{
    // Collected anew for each page, and handed to the canvas as one complete set, so frames of the
    // other page do not linger.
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
        const bool shownHere = isShownOn(panelOf(knob->param), page);
        knob->slider.setVisible(shownHere);
        knob->label.setVisible(shownHere);
    }
    // The group caption is not handled here: its panel is on both pages, so it stays visible.
    // Moving that panel to a single page would mean hiding the caption too.
    for (const auto& info : drum::kPadParamTable)
        if (info.choices != nullptr)
            rowFor(info.param).setVisible(isShownOn(panelOf(info.param), page));
}

void KnobArea::bind(int pad)
{
    auto& parameters = processorRef.getParameterState();
    for (auto& knob : knobs)
    {
        // The old attachment has to go before the new one is built. The new one sets the slider to
        // the new pad's value at once, and an old one still listening would write that value into
        // the previous pad's parameter.
        knob->attachment.reset();
        knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            parameters, padParamId(pad, knob->param), knob->slider);
    }
    // A choice row is rebound directly to its parameter instead of through an attachment. If the
    // lookup gives null, the row is skipped and keeps its former binding.
    for (const auto& info : drum::kPadParamTable)
        if (info.choices != nullptr)
            if (auto* parameter = processorRef.getPadParameters().parameter(pad, info.param))
                rowFor(info.param).bind(*parameter);
}
