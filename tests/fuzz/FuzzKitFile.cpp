// Arbitrary bytes as a kit file and as a pad file: no crash, no hang, and whatever is accepted lies
// within the parameters' ranges and writes out as a file that reads back bit-identical.
#include "kit/KitFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
bool sameBits(const drum::PadParams& a, const drum::PadParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void requireWithinRanges(const drum::PadParams& params)
{
    if (!sameBits(kitfile::withinRanges(params), params))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto kit = kitfile::readKit(text);
    if (kit.refusal == kitfile::Refusal::none)
    {
        const auto again = kitfile::readKit(kitfile::writeKit(kit.content));
        if (again.refusal != kitfile::Refusal::none || again.content.name != kit.content.name)
            std::abort();
        for (std::size_t pad = 0; pad < kit.content.pads.size(); ++pad)
        {
            requireWithinRanges(kit.content.pads[pad]);
            if (!sameBits(again.content.pads[pad], kit.content.pads[pad]))
                std::abort();
        }
    }

    const auto pad = kitfile::readPad(text);
    if (pad.refusal == kitfile::Refusal::none)
    {
        requireWithinRanges(pad.content.params);
        const auto again = kitfile::readPad(kitfile::writePad(pad.content));
        if (again.refusal != kitfile::Refusal::none || !sameBits(again.content.params, pad.content.params))
            std::abort();
    }
    return 0;
}
