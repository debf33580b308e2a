/*
 * Turns kits and pads into JSON text and back, driven by the rows of kPadParamTable, so a new row
 * is written and read without changes here. Reading cleans up number words JSON does not know,
 * parses, checks format and version, and only then fills the content field by field; after a
 * refusal the content keeps its defaults. Writing builds the text by hand in table order, with
 * floatText choosing the digits so that the reader gets the same float back.
 */
#include "kit/KitFile.h"

#include "kit/PadParamTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kitfile
{
namespace
{
using Json = nlohmann::json;

// Compared exactly when reading, so changing this text would make existing kit files come back as
// wrongFormat.
constexpr const char* kKitFormat = "tumbalo-kit";
constexpr const char* kPadFormat = "tumbalo-pad";

// A JSON number read back as the reader reads it: to double, then to float.
float readBack(const char* begin, const char* end)
{
    double value = 0.0;
    std::from_chars(begin, end, value);
    return static_cast<float>(value);
}

// Text as a JSON string literal; a name that is not valid UTF-8 gets U+FFFD in place of the bad bytes.
std::string quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Puts a comma before each field, so the caller must already have written at least one member of
// the object; here that is the name.
void writeFields(std::string& out, const drum::PadParams& params, const char* indent)
{
    for (const auto& row : drum::kPadParamTable)
    {
        out += ",\n";
        out += indent;
        out += quoted(row.id) + ": ";
        const float value = drum::fieldValue(params, row.param);
        // A choice is written as a bare integer code, other values as decimal text.
        out += row.choices != nullptr ? std::to_string(static_cast<int>(value)) : floatText(value);
    }
}

// Leaves the object open and ends without a comma, because kits go on with the pad list and pads
// with their fields.
std::string header(const char* format, const std::string& name, const char* indent)
{
    return std::string("{\n") + indent + "\"format\": \"" + format + "\",\n" + indent
         + "\"version\": " + std::to_string(kVersion) + ",\n" + indent + "\"name\": " + quoted(name);
}

// Starts from a default record and overwrites only what it finds usable, so each skipped field
// keeps its default.
drum::PadParams readFields(const Json& object)
{
    drum::PadParams params;
    if (!object.is_object())
        return params;
    for (const auto& row : drum::kPadParamTable)
    {
        const auto found = object.find(row.id);
        if (found == object.end() || !found->is_number())
            continue;
        const double value = found->get<double>();
        if (!std::isfinite(value))
            continue;
        // Beyond float's range the clamp below still holds; the conversion itself must not overflow.
        const double bounded = std::clamp(value, -1.0e30, 1.0e30);
        // The cast of a bounded value such as 1e30 still fits a float; choiceCode or withinRanges
        // then brings it down to the parameter's limit.
        drum::setFieldValue(params, row.param,
                            row.choices != nullptr
                                ? static_cast<float>(drum::choiceCode(static_cast<float>(bounded), row.choices->count))
                                : static_cast<float>(bounded));
    }
    return withinRanges(params);
}

// JSON has no non-finite numbers, but scripts write them (NaN, Infinity) and numbers beyond double's
// range are non-finite too. Outside strings, each becomes null, which the reader treats as a wrong
// type: that one field falls back to its default instead of the whole file being refused.
std::size_t nonFiniteWordAt(std::string_view text)
{
    for (const std::string_view word : { "-Infinity", "Infinity", "NaN" })
        if (text.substr(0, word.size()) == word)
            return word.size();
    return 0;
}

std::string withNonFiniteAsNull(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Inside a string nothing may be replaced, or a kit named "NaN" would lose its name.
    bool inString = false;
    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (inString)
        {
            out += c;
            // Copies the escaped character together with its backslash, so \" does not end the
            // string.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"')
        {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        // Must come before the number branch, which would take the minus of -Infinity as a number
        // and leave "-null", which is not JSON.
        if (const std::size_t length = nonFiniteWordAt(text.substr(i)); length > 0)
        {
            out += "null";
            i += length;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
        {
            std::size_t end = i + 1;
            // Collects loosely, even something like 1-2; such text is copied unchanged and left
            // for the JSON parser to reject.
            while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos)
                ++end;
            const auto number = text.substr(i, end - i);
            double value = 0.0;
            const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
            const bool underflow = number.find("e-") != std::string_view::npos
                                || number.find("E-") != std::string_view::npos;
            // from_chars reports the same error for too large and too small. 1e400 becomes null,
            // while 1e-400 has a negative exponent and is kept, to be read as practically 0.
            if (parsed.ec == std::errc::result_out_of_range && !underflow)
                out += "null";
            else
                out += number;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// The checks both kinds of file share; `document` holds the parsed text where none refuses it.
Refusal parse(std::string_view text, const char* format, Json& document)
{
    // Comes first, so an oversized text is neither copied nor parsed.
    if (text.size() > kMaxBytes)
        return Refusal::tooLarge;
    const std::string finite = withNonFiniteAsNull(text);
    // The last argument turns exceptions off; bad text gives a discarded value instead.
    document = Json::parse(finite.begin(), finite.end(), nullptr, false);
    if (document.is_discarded())
        return Refusal::notJson;
    if (!document.is_object())
        return Refusal::wrongFormat;
    const auto formatField = document.find("format");
    if (formatField == document.end() || !formatField->is_string() || formatField->get<std::string>() != format)
        return Refusal::wrongFormat;
    const auto version = document.find("version");
    // Version 0, 1.5 or "1" is wrongFormat, whereas 2 is a proper version above kVersion and gives
    // newerVersion.
    if (version == document.end() || !version->is_number_integer() || version->get<std::int64_t>() < 1)
        return Refusal::wrongFormat;
    if (version->get<std::int64_t>() > kVersion)
        return Refusal::newerVersion;
    return Refusal::none;
}

std::string nameOf(const Json& document)
{
    const auto name = document.find("name");
    return name != document.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// A file of either kind: the shared checks and the name, then `fill` reads what the kind holds.
template <typename Content, typename Fill>
Reading<Content> read(std::string_view text, const char* format, Fill fill)
{
    Reading<Content> reading;
    Json document;
    reading.refusal = parse(text, format, document);
    if (reading.refusal != Refusal::none)
        return reading;
    reading.content.name = nameOf(document);
    fill(document, reading.content);
    return reading;
}
} // namespace

std::string floatText(float value)
{
    if (value == 0.0f && std::signbit(value))
        return "-0.0"; // "-0" would read back as the integer 0
    char buffer[64];
    // Shortest first; where reading through double would round elsewhere, more digits.
    for (const int precision : { -1, 9, 17 })
    {
        const auto result = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                          : std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                                          std::chars_format::general, precision);
        // Reading goes through double and so rounds twice, which can miss the float that the
        // shortest digits stand for. 17 digits identify any double, so the last round is accepted
        // without a match.
        if (readBack(buffer, result.ptr) == value || precision == 17)
            return std::string(buffer, result.ptr);
    }
    return "0";
}

drum::PadParams withinRanges(const drum::PadParams& params)
{
    drum::PadParams result = params;
    const drum::PadParams defaults;
    for (const auto& row : drum::kPadParamTable)
    {
        const float value = drum::fieldValue(params, row.param);
        // The number of options sets the limit for a choice; the row's start and end are not used.
        if (row.choices != nullptr)
            drum::setFieldValue(result, row.param, static_cast<float>(drum::choiceCode(value, row.choices->count)));
        else if (!std::isfinite(value))
            drum::setFieldValue(result, row.param, drum::fieldValue(defaults, row.param));
        else
            drum::setFieldValue(result, row.param, std::clamp(value, row.start, row.end));
    }
    return result;
}

std::string writeKit(const Kit& kit)
{
    std::string out = header(kKitFormat, kit.name, "  ") + ",\n  \"pads\": [";
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        out += pad == 0 ? "\n    {\n      \"name\": " : ",\n    {\n      \"name\": ";
        // The pad's name only helps a human reader; readKit goes by position in the list.
        out += quoted(drum::kPads[pad].name);
        writeFields(out, kit.pads[static_cast<std::size_t>(pad)], "      ");
        out += "\n    }";
    }
    return out + "\n  ]\n}\n";
}

std::string writePad(const Pad& pad)
{
    std::string out = header(kPadFormat, pad.name, "  ");
    writeFields(out, pad.params, "  ");
    return out + "\n}\n";
}

Reading<Kit> readKit(std::string_view text)
{
    return read<Kit>(text, kKitFormat, [](const Json& document, Kit& kit) {
        const auto pads = document.find("pads");
        const bool listed = pads != document.end() && pads->is_array();
        // Surplus entries are ignored, and pads beyond a short or missing list get the default
        // record.
        for (std::size_t pad = 0; pad < kit.pads.size(); ++pad)
            kit.pads[pad] = listed && pad < pads->size() ? readFields((*pads)[pad]) : drum::PadParams {};
    });
}

Reading<Pad> readPad(std::string_view text)
{
    // A pad file keeps its fields beside format and name, so the whole document serves as the
    // field object.
    return read<Pad>(text, kPadFormat, [](const Json& document, Pad& pad) { pad.params = readFields(document); });
}
} // namespace kitfile
