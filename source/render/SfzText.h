#pragma once

#include "render/KitExport.h"

// The SFZ file of an exported kit: each pad's samples on its General MIDI notes (its velocity
// layers and round-robin takes where it has them), its choke group and its velocity response, and
// the processor's output level.
namespace sfztext
{
std::string write(const kitexport::Kit& kit);
} // namespace sfztext
