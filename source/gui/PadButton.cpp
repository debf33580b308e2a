#include "gui/PadButton.h"

#include "gui/OrvaniLookAndFeel.h"
#include "plugin/TumbaloProcessor.h"

namespace
{
constexpr int kDrumChannel = 10;
constexpr float kCorner = 10.0f;

juce::Colour withAlpha(juce::Colour colour, float alpha)
{
    return colour.withAlpha(static_cast<juce::uint8>(juce::roundToInt(juce::jlimit(0.0f, 1.0f, alpha) * 255.0f)));
}
} // namespace

PadButton::PadButton(TumbaloProcessor& p, int pad) : processor(p), padIndex(pad)
{
    setRepaintsOnMouseActivity(true);
    setTooltip(juce::String::fromUTF8("Klick wählt das Pad und schlägt es an – oben laut, unten leise"));
}

void PadButton::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Rectangle<float> r(1.0f, 1.0f, std::max(0.0f, w - 2.0f), std::max(0.0f, h - 2.0f));
    const juce::Colour colour = orvani::padColour(padIndex);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2b4d7d), 0.0f, 1.0f, orvani::palette::navy, 0.0f, h - 1.0f, false));
    g.fillRoundedRectangle(r, kCorner);

    if (selected)
    {
        g.setColour(juce::Colour(0x382aa7ff));
        g.fillRoundedRectangle(r, kCorner);
    }
    if (level > 0.0f)
    {
        g.setGradientFill(juce::ColourGradient(withAlpha(colour, 0.75f * level), r.getCentre(),
                                               withAlpha(colour, 0.12f * level), r.getTopLeft(), true));
        g.fillRoundedRectangle(r, kCorner);
    }
    if (isMouseOver() && !selected)
    {
        g.setColour(juce::Colour(0x0dffffff));
        g.fillRoundedRectangle(r, kCorner);
    }

    g.setColour(colour);
    g.fillRoundedRectangle(11.0f, 7.0f, std::max(0.0f, w - 22.0f), 4.0f, 2.0f);

    g.setColour(selected ? orvani::palette::brightBlue : juce::Colour(0xcc2f5f9e));
    g.drawRoundedRectangle(r, kCorner, selected ? 2.0f : 1.0f);

    const auto& pad = drum::kPads[padIndex];
    g.setColour(orvani::palette::white);
    g.setFont(orvani::font(13.0f, juce::Font::bold));
    g.drawFittedText(juce::String::fromUTF8(pad.name), 4, 18, std::max(0, getWidth() - 8), 36,
                     juce::Justification::centred, 2, 0.8f);

    g.setColour(juce::Colour(0xffa9bbd6));
    g.setFont(orvani::font(11.0f, juce::Font::plain));
    g.drawText(orvani::noteName(pad.note) + juce::String::fromUTF8(" · ") + juce::String(pad.note),
               juce::Rectangle<float>(0.0f, h - 26.0f, w, 18.0f), juce::Justification::centred, true);
}

float PadButton::velocityAt(int y, int height)
{
    return 1.0f - 0.65f * juce::jlimit(0.0f, 1.0f, static_cast<float>(y) / static_cast<float>(std::max(1, height)));
}

void PadButton::mouseDown(const juce::MouseEvent& event)
{
    if (auto* selectedPad = processor.parameters.getParameter("pad"))
        selectedPad->setValueNotifyingHost(selectedPad->convertTo0to1(static_cast<float>(juce::jlimit(0, 11, padIndex))));
    const int y = event.getPosition().y; // whole pixels, 0 at the top edge
    processor.keyboardState.noteOn(kDrumChannel, drum::kPads[padIndex].note, velocityAt(y, getHeight()));
}

void PadButton::mouseUp(const juce::MouseEvent&)
{
    processor.keyboardState.noteOff(kDrumChannel, drum::kPads[padIndex].note, 0.0f);
}
