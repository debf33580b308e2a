#pragma once

#include <cmath>

// Where slot i begins when a length is split into equal slots of `slotWidth`: the nearest whole
// unit, halves to even (the default rounding mode), so neighbouring slots share their edge.
inline int slotEdge(int i, float slotWidth)
{
    return static_cast<int>(std::nearbyint(static_cast<float>(i) * slotWidth));
}
