#pragma once

#include "render/KitExport.h"

// The SFZ file of an exported kit: each pad's samples on its General MIDI notes (its velocity
// layers and round-robin takes where it has them), its choke group and its velocity response, and
// the processor's output level; and what the engine does that players otherwise guess: no fade-in,
// and a choke's fade.
namespace sfztext
{
// `headroomDecibels`: how much quieter each pad's samples were stored, given back by its volume.
std::string write(const kitexport::Kit& kit, const std::array<float, drum::kNumPads>& headroomDecibels = {});
} // namespace sfztext
