#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The editor's surface at the design size, scaled as a whole: paints the backdrop, the brand block
// and the frames of the panels. Every control of the editor sits on it.
class EditorCanvas : public juce::Component
{
public:
    // `title`: the product's name in the title strip.
    explicit EditorCanvas(juce::String title);

    struct Panel
    {
        juce::Rectangle<int> bounds;
        juce::String title;
        juce::Colour colour; // the accent bar along the top edge
    };
    void setPanels(std::vector<Panel> framedPanels);
    const std::vector<Panel>& getPanels() const noexcept { return panels; }

    bool hasBadge() const noexcept { return badge != nullptr; }
    const juce::String& getTitle() const noexcept { return title; }

    void paint(juce::Graphics&) override;

private:
    void paintBrand(juce::Graphics&);
    void paintPanels(juce::Graphics&);

    const juce::String title;
    std::unique_ptr<juce::Drawable> badge;
    std::vector<Panel> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditorCanvas)
};
