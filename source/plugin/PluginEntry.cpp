#include "plugin/TumbaloProcessor.h"

// Set by the build for the multi-output edition's targets.
#ifndef TUMBALO_MULTI_OUTPUT
#define TUMBALO_MULTI_OUTPUT 0
#endif

// The framework's wrappers (standalone, VST3, LV2) create the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TumbaloProcessor(TUMBALO_MULTI_OUTPUT ? Edition::multiOutput : Edition::stereo);
}
