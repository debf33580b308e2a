/*
 * Holds the copied pad in one function-local static; paste() returns a copy, empty until something
 * was copied.
 */
#include "gui/PadClipboard.h"

namespace padclipboard
{
namespace
{
std::optional<drum::PadParams>& copied()
{
    static std::optional<drum::PadParams> pad;
    return pad;
}
} // namespace

void copy(const drum::PadParams& pad) { copied() = pad; }

std::optional<drum::PadParams> paste() { return copied(); }
} // namespace padclipboard
