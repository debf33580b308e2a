/*
 * Defines the pad and kit name tables; pads are found by PadIndex and kits by factory kit number,
 * so the order of entries matters.
 */
#include "kit/PadCatalogue.h"

namespace drum
{
const PadInfo kPads[kNumPads] = {
    { "Bassdrum", 36 },    { "Rimshot", 37 },  { "Snare", 38 },    { "Klatschen", 39 },
    { "Zap", 40 },         { "Tom tief", 41 }, { "HiHat zu", 42 }, { "Tom mittel", 45 },
    { "HiHat offen", 46 }, { "Tom hoch", 48 }, { "Becken", 49 },   { "Kuhglocke", 56 },
};

const char* const kKitNames[kNumKits] = { "Analog-Klassik", "Techno", "Industrie", "Weltraum", "Grundklang" };
} // namespace drum
