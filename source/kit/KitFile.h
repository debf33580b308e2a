#pragma once

#include "kit/PadCatalogue.h"
#include "kit/PadParams.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Kits and pads as UTF-8 JSON text that a person can read and a script can write:
//   {"format": "tumbalo-kit", "version": 1, "name": "...", "pads": [ {"name": "Bassdrum", "wave1": 0, ...}, ... ]}
//   {"format": "tumbalo-pad", "version": 1, "name": "...", "wave1": 0, ...}
// A pad's keys are the parameter ID suffixes, choices hold their codes, and floats are written with
// just enough digits to read back bit-identical. Reading forgives what it can, field by field (an
// unknown key is ignored; a missing key, a wrong type or a number that is not finite gives the
// default record's value; a number out of range is clamped), and refuses whole files that are not
// ours. Text only: files and folders are the sound library's.
namespace kitfile
{
constexpr int kVersion = 1;
constexpr std::size_t kMaxBytes = 1 << 20; // a kit is a few kilobytes; more is not ours

struct Kit
{
    std::string name; // UTF-8
    std::array<drum::PadParams, drum::kNumPads> pads;
};

struct Pad
{
    std::string name; // UTF-8
    drum::PadParams params;
};

enum class Refusal
{
    none,
    tooLarge,     // more than kMaxBytes
    notJson,      // not JSON text (or not UTF-8)
    wrongFormat,  // JSON, but not a file of this kind
    newerVersion, // written by a later version of the plug-in
};

template <typename Content>
struct Reading
{
    Refusal refusal = Refusal::none;
    Content content; // where nothing refused the file
};

std::string writeKit(const Kit& kit);
std::string writePad(const Pad& pad);

Reading<Kit> readKit(std::string_view text);
Reading<Pad> readPad(std::string_view text);

// A record brought within the parameters' ranges: choices to their codes, numbers clamped, a value
// that is not finite replaced by the default record's.
drum::PadParams withinRanges(const drum::PadParams& params);

// The shortest decimal text of a float that this reader turns back into exactly that float.
std::string floatText(float value);
} // namespace kitfile
