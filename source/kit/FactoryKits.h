#pragma once

#include "kit/PadCatalogue.h"
#include "kit/PadParams.h"

namespace drum
{
// The sound of pad `pad` (0..11) in factory kit `kit` (0..4): the one source of the factory sounds.
// Kit 0 is also every parameter's default. A kit outside 0..4 gives kit 0's sound.
PadParams factoryPad(int kit, int pad);
} // namespace drum
