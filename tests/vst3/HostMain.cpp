// GoogleTest main for the tests that host the built plug-in. A DAW built with JUCE is a standalone
// application, and only then does JUCE start Xlib's thread support and install its X error
// handlers, which embedding a plug-in's window relies on. These tests are no JUCEApplication, so
// they set the marker START_JUCE_APPLICATION would set (nothing here ever calls it).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
