#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Paints a component (headless) over an opaque backdrop, the editor's navy unless told otherwise,
// and writes it as PNG into the build tree, so a person can look at it; tests then sample pixels
// at points the design fixes.
inline juce::Image snapshot(juce::Component& component, const juce::String& name,
                            juce::Colour backdrop = juce::Colour(0xff061430))
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()), true);
    {
        juce::Graphics g(image);
        g.fillAll(backdrop);
        component.paintEntireComponent(g, true);
    }
    const juce::File dir(TUMBALO_SNAPSHOT_DIR);
    dir.createDirectory();
    const auto file = dir.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
}

inline void expectColourNear(juce::Colour actual, juce::Colour expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), tolerance) << where << ": " << actual.toDisplayString(true);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), tolerance) << where << ": " << actual.toDisplayString(true);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), tolerance) << where << ": " << actual.toDisplayString(true);
}

// The colour a fill of `colour` leaves over an opaque background.
inline juce::Colour over(juce::Colour background, juce::Colour colour) { return background.overlaidWith(colour); }
