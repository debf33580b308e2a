#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Standard MIDI Files written byte by byte, independently of any MIDI library: the tests say
// exactly what is in the file, running status included.
struct SmfTrack
{
    std::vector<std::uint8_t> bytes;

    // A delta time followed by the event's bytes as given (a status byte may be left out).
    SmfTrack& event(std::uint32_t delta, std::initializer_list<std::uint8_t> data)
    {
        deltaTime(delta);
        bytes.insert(bytes.end(), data);
        return *this;
    }

    SmfTrack& tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter)
    {
        return event(delta, { 0xff, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
                              static_cast<std::uint8_t>(microsecondsPerQuarter >> 8),
                              static_cast<std::uint8_t>(microsecondsPerQuarter) });
    }

    SmfTrack& end(std::uint32_t delta = 0) { return event(delta, { 0xff, 0x2f, 0x00 }); }

private:
    void deltaTime(std::uint32_t value)
    {
        std::uint8_t groups[5];
        int count = 0;
        do
        {
            groups[count++] = static_cast<std::uint8_t>(value & 0x7f);
            value >>= 7;
        } while (value != 0);
        while (count > 0)
        {
            --count;
            bytes.push_back(static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80 : 0x00)));
        }
    }
};

inline void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// `division`: ticks per quarter note, or (negative frames per second << 8) | ticks per frame.
inline std::vector<std::uint8_t> smfFile(int type, std::uint16_t division, const std::vector<SmfTrack>& tracks)
{
    std::vector<std::uint8_t> out { 'M', 'T', 'h', 'd' };
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, static_cast<std::uint32_t>(type), 2);
    appendBigEndian(out, static_cast<std::uint32_t>(tracks.size()), 2);
    appendBigEndian(out, division, 2);
    for (const auto& track : tracks)
    {
        out.insert(out.end(), { 'M', 'T', 'r', 'k' });
        appendBigEndian(out, static_cast<std::uint32_t>(track.bytes.size()), 4);
        out.insert(out.end(), track.bytes.begin(), track.bytes.end());
    }
    return out;
}
