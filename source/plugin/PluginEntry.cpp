#include "plugin/TumbaloProcessor.h"

// The framework's wrappers (standalone, VST3, LV2) create the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TumbaloProcessor(); }
