#pragma once

#include "kit/PadParams.h"

#include <juce_core/juce_core.h>

// A new random sound from `current`: 23 settings rolled from `random` in a fixed order; the choke
// group, level, pan, velocity sensitivity, room send and the strike settings stay as they are.
drum::PadParams rollPad(juce::Random& random, drum::PadParams current);
