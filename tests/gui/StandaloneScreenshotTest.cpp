// The standalone app on a real X server (Xvfb): a screenshot of the whole screen, the editor
// found by its top strip, and a few pixels checked against the design.
#include "Snapshot.h"

#include "gui/OrvaniLookAndFeel.h"

#include <cstdlib>

namespace
{
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The editor's top-left corner: where the yellow end of the 3-unit top strip starts with its
// blue end 1098 units to the right (the window opens at the design size).
std::optional<juce::Point<int>> findEditor(const juce::Image& screen)
{
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x + 1099 < screen.getWidth(); ++x)
            if (near(screen.getPixelAt(x, y), orvani::palette::yellow, 24)
                && near(screen.getPixelAt(x + 1098, y), orvani::palette::brightBlue, 24)
                && near(screen.getPixelAt(x + 550, y), orvani::palette::orange, 24))
                return juce::Point<int>(x, y);
    return std::nullopt;
}
} // namespace

TEST(StandaloneScreenshot, EditorOnARealXServer)
{
    const juce::File shot = juce::File(TUMBALO_SNAPSHOT_DIR).getChildFile("standalone_xvfb.png");
    shot.getParentDirectory().createDirectory();
    shot.deleteFile();
    const juce::String command = "xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '\"" TUMBALO_STANDALONE_APP
                                 "\" & app=$!; "
                                 "sleep 8; import -window root \""
                               + shot.getFullPathName() + "\"; kill $app; wait $app' > /dev/null 2>&1";
    std::system(command.toRawUTF8());
    ASSERT_TRUE(shot.existsAsFile()) << "no screenshot; is xvfb-run or import missing?";

    const auto screen = juce::ImageFileFormat::loadFrom(shot);
    ASSERT_TRUE(screen.isValid());
    const auto origin = findEditor(screen);
    ASSERT_TRUE(origin.has_value()) << "no editor top strip on screen: " << shot.getFullPathName();
    auto at = [&](int x, int y) { return screen.getPixelAt(origin->x + x, origin->y + y); };

    expectColourNear(at(0, 1), orvani::palette::yellow, 24, "strip, left end");
    expectColourNear(at(1098, 1), orvani::palette::brightBlue, 24, "strip, right end");
    expectColourNear(at(5, 790), orvani::palette::navy, 8, "backdrop beyond the gradient's reach");
    expectColourNear(at(16 + 20, 112 + 9), orvani::padColour(0), 8, "Bassdrum's colour bar");
    expectColourNear(at(16 + 100, 322 + 2), juce::Colour(0xffff7a2a), 10, "accent bar of panel OSZILLATOR 1");
    // The panel frame stands out from the panel body beside it.
    EXPECT_GT(at(16, 420).getBlue(), at(22, 420).getBlue() + 10) << "panel frame";
}
