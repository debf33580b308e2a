/*
 * Places the editor's controls in fixed design units and paints the surface behind them. The
 * method resized scales the content component as a whole, so the coordinates hold at any window
 * size. For each panel, layoutPanel stores bounds, title and colour in content.panels and spreads
 * the knobs over equal slots; Content::paint later draws the frames from those records. The
 * records must be allocated before layoutPanel runs, and knobs are placed only once they exist.
 */
#include "gui/TumbaloEditor.h"

#include "BinaryData.h"

namespace
{
using P = drum::PadParam;

// Fixed data of one panel. The title is raw UTF-8 and has to pass through text() before it is
// drawn.
struct PanelEntry
{
    const char* title;
    juce::uint32 colour;
    juce::Rectangle<int> bounds;
};

// The six framed sections, in design units.
const PanelEntry kPanels[] = {
    { "OSZILLATOR 1", 0xffff7a2a, { 16, 322, 349, 156 } },
    { "OSZILLATOR 2", 0xffffcf3f, { 375, 322, 349, 156 } },
    { "GERÄUSCH", 0xff8fd0ff, { 734, 322, 350, 156 } },
    { "FILTER", 0xffc77dff, { 16, 488, 381, 156 } },
    { "VERSTÄRKER", 0xff7fe08a, { 407, 488, 286, 156 } },
    { "AUSGANG", 0xff2aa7ff, { 703, 488, 381, 156 } },
};
// A panel's position in the table is the index resized passes to layoutPanel. Both rows fill x 16
// to 1084 with gaps of 10: in the upper one 16 + 349 + 10 + 349 + 10 + 350 = 1084.
constexpr int kNumPanels = static_cast<int>(std::size(kPanels));

// The step of about 89.67 covers a pad of 82 and the gap after it. The last pad starts at 16 + 986
// = 1002 and ends at 1084, so the divided length is 1076 and not the visible 1068.
constexpr float kPadStep = 1076.0f / 12.0f; // twelve cells from x 16 to 1084
constexpr float kWhiteKeyWidth = 1068.0f / 36.0f; // C1 to C6 fill the keyboard exactly

// Decodes explicitly as UTF-8, because a juce::String made straight from a char pointer expects
// plain ASCII and would garble umlauts and dashes.
juce::String text(const char* utf8) { return juce::String::fromUTF8(utf8); }

juce::Font kerned(float size, int style, float kerning) { return orvani::font(size, style).withExtraKerningFactor(kerning); }
} // namespace

TumbaloEditor::Content::Content()
{
    const juce::String svg = BinaryData::orvanibadge_svg != nullptr && BinaryData::orvanibadge_svgSize > 0
                               ? juce::String::fromUTF8(BinaryData::orvanibadge_svg, BinaryData::orvanibadge_svgSize)
                               : juce::String();
    // Without valid SVG the badge stays null, which paint tests before drawing it.
    if (const auto xml = juce::parseXML(svg))
        badge = juce::Drawable::createFromSVG(*xml);
}

void TumbaloEditor::resized()
{
    // Only the width sets the scale, so the content fits the height only while the editor keeps
    // the design's proportions.
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(kDesignWidth);
    // These bounds stay in design units at any size; the transform alone enlarges, so the
    // children's positions need no scaling.
    content.setBounds(0, 0, kDesignWidth, kDesignHeight);
    // A host may size the editor to nothing before showing it. A zero scale has no inverse (mouse
    // positions could not be mapped back), so the content keeps its last scale until there is room.
    if (scale > 0.0f)
        content.setTransform(juce::AffineTransform::scale(scale));

    websiteButton.setBounds(18, 8, 350, 92);
    kitCaption.setBounds(600, 12, 80, 30);
    kitBox.setBounds(690, 12, 392, 30);
    roomCaption.setBounds(600, 50, 80, 24);
    roomSlider.setBounds(690, 50, 170, 24);
    gainCaption.setBounds(866, 50, 96, 24);
    gainSlider.setBounds(968, 50, 114, 24);
    hintLabel.setBounds(440, 80, 642, 22);
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setBounds(16 + juce::roundToInt(static_cast<float>(i) * kPadStep), 112, 82, 88);
    soundDisplay.setBounds(16, 208, 1068, 104);

    // Must come before the layoutPanel calls, which assign by index and do not grow the vector.
    content.panels.resize(kNumPanels);
    layoutPanel(0, kPanels[0].bounds, &wave1Buttons, { P::pitch, P::pitchEnv, P::pitchDecay, P::oscLevel });
    layoutPanel(1, kPanels[1].bounds, &wave2Buttons, { P::detune, P::mix, P::fm, P::ring });
    layoutPanel(2, kPanels[2].bounds, &noiseTypeButtons, { P::noise, P::noiseColour, P::noiseDecay, P::click });
    layoutPanel(3, kPanels[3].bounds, &filterTypeButtons, { P::cutoff, P::resonance, P::filterEnv, P::filterDecay });
    layoutPanel(4, kPanels[4].bounds, nullptr, { P::attack, P::decay, P::drive });
    groupCaption.setBounds(415, 516, 62, 24); // the group row sits in panel 4's header band
    groupButtons.setBounds(483, 516, 198, 24);
    layoutPanel(5, kPanels[5].bounds, nullptr, { P::level, P::pan, P::velocity, P::room });
    // The pair fills the panel's width less 12 units on each side: 715 + 178 = 893, and 893 + 179
    // = 1072 = 1084 - 12.
    diceButton.setBounds(715, 516, 178, 24); // and the dice and reset pair in panel 5's
    resetButton.setBounds(893, 516, 179, 24);
    keyboard.setBounds(16, 654, 1068, 132);
    keyboard.setKeyWidth(kWhiteKeyWidth);
}

// Stores the panel's record, stretches the optional header over the band 28 units below the top,
// then gives each parameter a slot from left to right. With a null header the band stays free for
// controls that the caller places itself.
void TumbaloEditor::layoutPanel(int index, juce::Rectangle<int> bounds, juce::Component* header,
                                std::initializer_list<drum::PadParam> params)
{
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth();
    // An index outside the table gets no title and a default colour; content.panels must hold an
    // entry for it all the same.
    const bool known = index >= 0 && index < kNumPanels;
    content.panels[static_cast<std::size_t>(index)] = { bounds, known ? text(kPanels[index].title) : juce::String(),
                                                        known ? juce::Colour(kPanels[index].colour) : juce::Colour() };
    if (header != nullptr)
        header->setBounds(x + 12, y + 28, w - 24, 24);

    const int n = static_cast<int>(params.size());
    // An early call, before the knobs are made, still sets record and header. Returning on n == 0
    // also avoids a division by zero below.
    if (n == 0 || knobs.empty())
        return;
    // 4 units stay free at each side of the panel. With w = 349 and four knobs a slot is 341 / 4 =
    // 85.25, and the edges fall at 0, 85, 170 (from 170.5), 256 and 341.
    const float slot = static_cast<float>(w - 8) / static_cast<float>(n);
    // Nearest integer, halves to even (the default rounding mode).
    auto edge = [slot](int d) { return static_cast<int>(std::nearbyint(static_cast<float>(d) * slot)); };
    int d = 0;
    for (const auto param : params)
    {
        // Neighbouring slots share an edge, so the rounded widths, here 85, 85, 86 and 85, still
        // add up to 341.
        const int a = edge(d), b = edge(d + 1);
        // Knobs are found by parameter, so the order of params decides the slot, not the order in
        // knobs. A parameter without a knob leaves its slot empty, as d advances regardless.
        for (auto& knob : knobs)
            if (knob->param == param)
            {
                knob->label.setBounds(x + 4 + a, y + 58, b - a, 16);
                // The slider leaves 4 units on either side of its slot. It starts where the label
                // ends, at 74, and stops at 152, 4 units above the lower edge of a panel 156 high.
                knob->slider.setBounds(x + 8 + a, y + 74, b - a - 8, 78);
            }
        ++d;
    }
}

void TumbaloEditor::Content::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());

    // Radial, centred on the top edge with a radius of 0.8 of the height; it is painted first
    // because everything else lies on it.
    juce::ColourGradient backdrop(juce::Colour(0xff12386e), 0.5f * w, 0.0f, orvani::palette::navy, 0.5f * w, 0.8f * h, true);
    backdrop.addColour(0.55, juce::Colour(0xff0a2147));
    g.setGradientFill(backdrop);
    g.fillAll();

    juce::ColourGradient strip(orvani::palette::yellow, 0.0f, 0.0f, orvani::palette::brightBlue, w, 0.0f, false);
    strip.addColour(0.5, orvani::palette::orange);
    g.setGradientFill(strip);
    g.fillRect(0.0f, 0.0f, w, 3.0f);

    if (badge != nullptr)
    {
        const auto bounds = badge->getDrawableBounds();
        // A drawing with empty bounds has no size to divide by and is painted unscaled.
        if (bounds.isEmpty())
        {
            badge->draw(g, 1.0f);
        }
        else
        {
            // The smaller ratio wins, so the whole badge fits its square of 88: one of 44 by 88
            // keeps scale 1 and is centred with bx = 18 + 22 = 40.
            const float scale = std::min(88.0f / bounds.getWidth(), 88.0f / bounds.getHeight());
            const float bx = 18.0f + (88.0f - bounds.getWidth() * scale) / 2.0f;
            const float by = 12.0f + (88.0f - bounds.getHeight() * scale) / 2.0f;
            badge->draw(g, 1.0f, juce::AffineTransform::translation(-bounds.getX(), -bounds.getY()).scaled(scale).translated(bx, by));
        }
    }

    juce::AttributedString wordmark;
    const auto wordmarkFont = kerned(38.0f, juce::Font::bold, -0.01f);
    wordmark.append("Orvani ", wordmarkFont, orvani::palette::white);
    wordmark.append("Soft", wordmarkFont, orvani::palette::brightBlue);
    wordmark.setJustification(juce::Justification::left);
    wordmark.setWordWrap(juce::AttributedString::none);
    wordmark.draw(g, { 122.0f, 12.0f, 260.0f, 48.0f });

    const auto titleFont = kerned(13.5f, juce::Font::bold, 0.3f);
    const juce::String title = "TUMBALO OASE";
    const float tw = titleFont.getStringWidthFloat(title);
    // The measured width decides the position, so the title stays centred whatever font is found.
    // With tw = 150 it starts at 212, and the lines cover 122 to 204 and 370 to 452.
    const float tx = 122.0f + (330.0f - tw) / 2.0f;
    g.setColour(juce::Colour(0xff2f7fc4));
    g.fillRect(122.0f, 68.0f, std::max(6.0f, tx - 130.0f), 1.0f);
    g.fillRect(tx + tw + 8.0f, 68.0f, std::max(6.0f, 444.0f - tx - tw), 1.0f);
    g.setColour(orvani::palette::lightBlue);
    g.setFont(titleFont);
    g.drawSingleLineText(title, juce::roundToInt(tx), 73);

    g.setColour(juce::Colour(0xffa9bbd6));
    g.setFont(orvani::font(12.0f, juce::Font::italic));
    g.drawText(text("Analoge Trommelsynthese – zwölf Pads, alles berechnet"), juce::Rectangle<float>(122.0f, 78.0f, 380.0f, 18.0f),
               juce::Justification::centredLeft, true);

    const auto panelTitleFont = kerned(12.0f, juce::Font::bold, 0.25f);
    // The records come from layoutPanel, so a frame moves with its controls when the table
    // changes.
    for (const auto& panel : panels)
    {
        const auto b = panel.bounds.toFloat();
        g.setColour(juce::Colour(0x8c061430));
        g.fillRoundedRectangle(b, 10.0f);
        g.setColour(juce::Colour(0xff1d3b66));
        // Drawn half a unit inwards, so that the outline does not spill over the panel's edge.
        g.drawRoundedRectangle(b.getX() + 0.5f, b.getY() + 0.5f, std::max(0.0f, b.getWidth() - 1.0f),
                               std::max(0.0f, b.getHeight() - 1.0f), 10.0f, 1.0f);
        g.setColour(panel.colour);
        g.fillRoundedRectangle(b.getX() + 12.0f, b.getY() + 1.0f, std::max(0.0f, b.getWidth() - 24.0f), 3.0f, 1.5f);
        g.setColour(orvani::palette::lightBlue);
        g.setFont(panelTitleFont);
        g.drawText(panel.title, juce::Rectangle<float>(b.getX() + 12.0f, b.getY() + 6.0f, std::max(0.0f, b.getWidth() - 24.0f), 18.0f),
                   juce::Justification::centredLeft, true);
    }
}
