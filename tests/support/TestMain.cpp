// GoogleTest main for the tests that need JUCE: the framework is initialised around the run, as
// the parameter state's timer and any component expect a message thread.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
