#pragma once

#include "kit/PadParams.h"

#include <optional>

// The pad "Kopieren" took, for "Einfügen" in any editor of this process (message thread).
namespace padclipboard
{
void copy(const drum::PadParams& pad);
std::optional<drum::PadParams> paste();
} // namespace padclipboard
