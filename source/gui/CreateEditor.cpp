#include "gui/TumbaloEditor.h"
#include "plugin/TumbaloProcessor.h"

// Defined with the editor, so the processor's code needs nothing of the editor's.
juce::AudioProcessorEditor* TumbaloProcessor::createEditor() { return new TumbaloEditor(*this); }
