#pragma once

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// A small SFZ reader of the tests' own, written from the format's rules rather than from our
// writer: headers in angle brackets, opcodes as name=value (a value runs up to the next opcode
// or the end of the line, so sample names may hold spaces), // comments, and every region seeing
// the opcodes of its <global> and <group> headers unless it sets them itself.
namespace sfzreader
{
using Opcodes = std::map<std::string, std::string>;

struct File
{
    std::vector<Opcodes> regions; // each with what it inherits
    std::vector<std::string> unknownHeaders;
};

inline File read(const std::string& text)
{
    File file;
    Opcodes global, group, *current = nullptr;
    std::vector<Opcodes> regions;
    std::istringstream lines(text);
    std::string line;
    const std::regex token(R"(<(\w+)>|([A-Za-z0-9_]+)=)");
    while (std::getline(lines, line))
    {
        if (const auto comment = line.find("//"); comment != std::string::npos)
            line.erase(comment);
        std::vector<std::smatch> matches;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), token); it != std::sregex_iterator(); ++it)
            matches.push_back(*it);
        for (std::size_t i = 0; i < matches.size(); ++i)
        {
            const auto& match = matches[i];
            if (match[1].matched)
            {
                const std::string header = match[1];
                if (header == "global")
                    current = &global;
                else if (header == "group")
                {
                    group.clear();
                    current = &group;
                }
                else if (header == "region")
                {
                    regions.push_back({});
                    Opcodes inherited = global;
                    for (const auto& [name, value] : group)
                        inherited[name] = value;
                    regions.back() = inherited;
                    current = &regions.back();
                }
                else
                {
                    file.unknownHeaders.push_back(header);
                    current = nullptr;
                }
                continue;
            }
            const auto valueStart = static_cast<std::size_t>(match.position(0) + match.length(0));
            const auto valueEnd = i + 1 < matches.size() ? static_cast<std::size_t>(matches[i + 1].position(0))
                                                         : line.size();
            std::string value = line.substr(valueStart, valueEnd - valueStart);
            value.erase(value.find_last_not_of(" \t\r") + 1);
            if (current != nullptr)
                (*current)[match[2]] = value;
        }
    }
    file.regions = regions;
    return file;
}
} // namespace sfzreader
