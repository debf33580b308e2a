/*
 * Paints the editor's static background from back to front: gradient, top strip, brand block,
 * panel frames. The badge is parsed once in the constructor and reused by each paint. Backdrop and
 * strip follow the component's size, the brand block has fixed coordinates, and the frames follow
 * the list that setPanels replaces as a whole.
 */
#include "gui/EditorCanvas.h"

#include "BinaryData.h"
#include "gui/OrvaniLookAndFeel.h"

namespace
{
juce::Font kerned(float size, int style, float kerning)
{
    return orvani::font(size, style).withExtraKerningFactor(kerning);
}
} // namespace

EditorCanvas::EditorCanvas(juce::String titleText) : title(std::move(titleText))
{
    // A missing resource or one that does not parse leaves badge null; paintBrand then leaves its
    // place empty and draws the rest.
    const juce::String svg = BinaryData::orvanibadge_svg != nullptr && BinaryData::orvanibadge_svgSize > 0
                               ? juce::String::fromUTF8(BinaryData::orvanibadge_svg, BinaryData::orvanibadge_svgSize)
                               : juce::String();
    if (const auto xml = juce::parseXML(svg))
        badge = juce::Drawable::createFromSVG(*xml);
}

void EditorCanvas::setPanels(std::vector<Panel> framedPanels)
{
    panels = std::move(framedPanels);
    repaint();
}

void EditorCanvas::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());

    // Radial: the centre is the middle of the top edge, and the second point, 0.8 of the height
    // further down, sets the radius.
    juce::ColourGradient backdrop(orvani::palette::deepBlue, 0.5f * w, 0.0f, orvani::palette::navy, 0.5f * w, 0.8f * h,
                                  true);
    backdrop.addColour(0.55, juce::Colour(0xff0a2147));
    g.setGradientFill(backdrop);
    g.fillAll();

    juce::ColourGradient strip(orvani::palette::yellow, 0.0f, 0.0f, orvani::palette::brightBlue, w, 0.0f, false);
    strip.addColour(0.5, orvani::palette::orange);
    g.setGradientFill(strip);
    g.fillRect(0.0f, 0.0f, w, 3.0f);

    paintBrand(g);
    paintPanels(g);
}

void EditorCanvas::paintBrand(juce::Graphics& g)
{
    if (badge != nullptr)
    {
        const auto bounds = badge->getDrawableBounds();
        // Empty bounds would make the scale below divide by zero, so such a drawing is painted at
        // its own coordinates and size.
        if (bounds.isEmpty())
        {
            badge->draw(g, 1.0f);
        }
        else
        {
            // Fits the badge into a square of 88 at (18, 12), keeping its proportions and centring
            // it. A drawing of 176 by 88 gets the scale min(0.5, 1) = 0.5, becomes 88 by 44 and
            // starts at x 18, y 12 + 22 = 34.
            const float scale = std::min(88.0f / bounds.getWidth(), 88.0f / bounds.getHeight());
            const float bx = 18.0f + (88.0f - bounds.getWidth() * scale) / 2.0f;
            const float by = 12.0f + (88.0f - bounds.getHeight() * scale) / 2.0f;
            // The order matters: the drawing's corner goes to the origin, then it is scaled, then
            // placed. Scaling after the placing would scale bx and by too.
            badge->draw(
                g, 1.0f,
                juce::AffineTransform::translation(-bounds.getX(), -bounds.getY()).scaled(scale).translated(bx, by));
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
    const float tw = titleFont.getStringWidthFloat(title);
    // Centres the title between x 122 and 452. A title 130 wide starts at 222; the left line then
    // runs from 122 to 214 and the right one from 360 to 452, each 8 units clear of the text. A
    // very long title still keeps line stubs of 6 units.
    const float tx = 122.0f + (330.0f - tw) / 2.0f;
    g.setColour(juce::Colour(0xff2f7fc4));
    g.fillRect(122.0f, 68.0f, std::max(6.0f, tx - 130.0f), 1.0f);
    g.fillRect(tx + tw + 8.0f, 68.0f, std::max(6.0f, 444.0f - tx - tw), 1.0f);
    g.setColour(orvani::palette::lightBlue);
    g.setFont(titleFont);
    // The y here is the text's baseline, not its top, so the lines at 68 meet the letters at about
    // half their height.
    g.drawSingleLineText(title, juce::roundToInt(tx), 73);

    g.setColour(orvani::palette::greyBlue);
    g.setFont(orvani::font(12.0f, juce::Font::italic));
    g.drawText(orvani::text("Analoge Trommelsynthese – zwölf Pads, alles berechnet"),
               juce::Rectangle<float>(122.0f, 78.0f, 380.0f, 18.0f), juce::Justification::centredLeft, true);
}

void EditorCanvas::paintPanels(juce::Graphics& g)
{
    const auto panelTitleFont = kerned(12.0f, juce::Font::bold, 0.25f);
    for (const auto& panel : panels)
    {
        const auto b = panel.bounds.toFloat();
        g.setColour(orvani::palette::navy.withAlpha(static_cast<juce::uint8>(0x8c)));
        g.fillRoundedRectangle(b, 10.0f);
        g.setColour(orvani::palette::frameBlue);
        // The inset of half a unit keeps the outline, one unit wide, wholly inside the panel's
        // bounds.
        g.drawRoundedRectangle(b.getX() + 0.5f, b.getY() + 0.5f, std::max(0.0f, b.getWidth() - 1.0f),
                               std::max(0.0f, b.getHeight() - 1.0f), 10.0f, 1.0f);
        g.setColour(panel.colour);
        // Starting 12 units in, the accent bar clears the rounded corners, whose radius is 10.
        g.fillRoundedRectangle(b.getX() + 12.0f, b.getY() + 1.0f, std::max(0.0f, b.getWidth() - 24.0f), 3.0f, 1.5f);
        g.setColour(orvani::palette::lightBlue);
        g.setFont(panelTitleFont);
        g.drawText(
            panel.title,
            juce::Rectangle<float>(b.getX() + 12.0f, b.getY() + 6.0f, std::max(0.0f, b.getWidth() - 24.0f), 18.0f),
            juce::Justification::centredLeft, true);
    }
}
