// Corrects the framework's generated dsp.ttl of the LV2 bundle in place, after every build:
// - a choice parameter's scale points carry its plain values (0, 1, 2 ... between its minimum and
//   maximum) rather than 0..1 fractions, which hosts would set as values;
// - the project names its homepage, and an empty maintainer mailbox (<>, which reads as the
//   bundle's own address) is left out;
// - with more than one output (the multi-output edition), each output is a stereo group and its
//   ports are named after it ("Bassdrum L", "Bassdrum R") rather than numbered;
// - the plug-in offers note names through the midnam extension and takes the host's feature that
//   asks it to read them again, both typed so validators know them.
// Running it twice changes nothing more. Usage: fix_lv2_turtle DSP_TTL WEBSITE
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The number after `key` in `block` (as "lv2:minimum 0 ;"), or NAN.
double numberAfter(const std::string& block, const std::string& key)
{
    const auto at = block.find(key);
    return at == std::string::npos ? NAN : std::strtod(block.c_str() + at + key.size(), nullptr);
}

std::string plainText(double value)
{
    char text[32];
    if (std::fabs(value - std::round(value)) < 1.0e-4)
        std::snprintf(text, sizeof text, "%.0f", std::round(value));
    else
        std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// One parameter's statements: its scale points' values from fractions to plain values.
std::string fixScalePoints(std::string block)
{
    const std::string valueKey = "rdf:value ";
    const double minimum = numberAfter(block, "lv2:minimum ");
    const double maximum = numberAfter(block, "lv2:maximum ");
    if (block.find("lv2:scalePoint") == std::string::npos || std::isnan(minimum) || std::isnan(maximum))
        return block;

    std::vector<std::size_t> places;
    for (auto at = block.find(valueKey); at != std::string::npos; at = block.find(valueKey, at + 1))
        places.push_back(at + valueKey.size());
    // Already plain: some value lies outside 0..1 (ranges within 0..1 read the same either way).
    for (const auto place : places)
    {
        const double value = std::strtod(block.c_str() + place, nullptr);
        if (value < 0.0 || value > 1.0)
            return block;
    }
    for (auto it = places.rbegin(); it != places.rend(); ++it)
    {
        char* end = nullptr;
        const double fraction = std::strtod(block.c_str() + *it, &end);
        const auto length = static_cast<std::size_t>(end - (block.c_str() + *it));
        block.replace(*it, length, plainText(minimum + fraction * (maximum - minimum)));
    }
    return block;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
// Text between `open` and the next `close` after `at`, or "".
std::string between(const std::string& text, std::size_t at, const std::string& open, const std::string& close)
{
    const auto start = text.find(open, at);
    if (start == std::string::npos)
        return {};
    const auto end = text.find(close, start + open.size());
    return end == std::string::npos ? std::string() : text.substr(start + open.size(), end - start - open.size());
}

void nameOutputPorts(std::string& text)
{
    const std::string groupStart = "\nplug:output_group_", groupKind = "\ta pg:OutputGroup ;\n";
    std::map<std::string, std::string> groupNames; // "output_group_2" -> "Bassdrum"
    for (auto at = text.find(groupStart); at != std::string::npos; at = text.find(groupStart, at + 1))
    {
        const auto symbol = between(text, at, "plug:", "\n");
        const auto statement = text.substr(at, text.find(" .\n", at) - at);
        const auto name = between(statement, 0, "lv2:name \"", "\"");
        if (!symbol.empty() && !name.empty())
            groupNames[symbol] = name;
    }
    if (groupNames.size() < 2)
        return;

    replaceAll(text, groupKind, "\ta pg:OutputGroup , pg:StereoGroup ;\n");

    const std::string numbered = "lv2:name \"Audio Out ";
    for (auto at = text.find(numbered); at != std::string::npos; at = text.find(numbered, at + 1))
    {
        const auto portEnd = text.find("\t]", at);
        const auto port = text.substr(at, portEnd == std::string::npos ? std::string::npos : portEnd - at);
        const auto group = groupNames.find(between(port, 0, "pg:group plug:", " ;"));
        if (group == groupNames.end())
            continue;
        const bool left = port.find("port-groups#left>") != std::string::npos;
        const bool right = port.find("port-groups#right>") != std::string::npos;
        if (left == right)
            continue;
        const auto nameEnd = text.find('"', at + numbered.size());
        text.replace(at, nameEnd + 1 - at, "lv2:name \"" + group->second + (left ? " L\"" : " R\""));
    }
}

// The framework's lists of optional features and extension data, each with the midnam one added.
void declareNoteNames(std::string& text)
{
    const std::string interface = "http://ardour.org/lv2/midnam#interface";
    const std::string update = "http://ardour.org/lv2/midnam#update";
    if (text.find(interface) != std::string::npos)
        return;
    replaceAll(text, "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ;\n",
               "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ,\n\t\t<" + update + "> ;\n");
    replaceAll(text, "\tlv2:extensionData\n\t\tstate:interface ;\n",
               "\tlv2:extensionData\n\t\tstate:interface ,\n\t\t<" + interface + "> ;\n");
    text += "\n<" + interface + "> a lv2:ExtensionData .\n\n<" + update + "> a lv2:Feature .\n";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: fix_lv2_turtle DSP_TTL WEBSITE\n");
        return 2;
    }
    const std::string path = argv[1], website = argv[2];
    std::ifstream in(path);
    if (!in)
    {
        std::fprintf(stderr, "fix_lv2_turtle: cannot read %s\n", path.c_str());
        return 1;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    // Statements end with " ." and a blank line; each is fixed on its own.
    std::string fixed;
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find(".\n\n", start);
        end = end == std::string::npos ? text.size() : end + 3;
        fixed += fixScalePoints(text.substr(start, end - start));
        start = end;
    }

    replaceAll(fixed, "\t\tfoaf:mbox <> ;\n", "");
    nameOutputPorts(fixed);
    declareNoteNames(fixed);
    const std::string homepage = "\tdoap:homepage <" + website + "> ;\n";
    if (fixed.find("doap:homepage") == std::string::npos)
    {
        const auto name = fixed.find("\tdoap:name ");
        if (name != std::string::npos)
            fixed.insert(fixed.find('\n', name) + 1, homepage);
    }

    std::ofstream out(path, std::ios::trunc);
    out << fixed;
    if (!out.flush())
    {
        std::fprintf(stderr, "fix_lv2_turtle: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
