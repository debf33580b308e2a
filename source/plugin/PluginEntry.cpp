#include "plugin/PluginEntry.h"

#include "plugin/TumbaloProcessor.h"

#include <utility>

// Set by the build for the multi-output edition's targets.
#ifndef TUMBALO_MULTI_OUTPUT
#define TUMBALO_MULTI_OUTPUT 0
#endif

namespace
{
thread_local TumbaloProcessor* lastCreated = nullptr;
}

TumbaloProcessor* takeCreatedProcessor() { return std::exchange(lastCreated, nullptr); }

// The framework's wrappers (standalone, VST3, LV2) create the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new TumbaloProcessor(TUMBALO_MULTI_OUTPUT ? Edition::multiOutput : Edition::stereo);
    lastCreated = processor;
    return processor;
}
