// What the built LV2 costs a host: CPU seconds per second of audio in the project's lilv host, at
// 48 kHz in blocks of 512, for three patterns, median of five runs of 20 s each.
//   idle    no notes at all
//   groove  one 4/4 bar of 16ths at 120 BPM, looped: hi-hat 42 on every 16th, bass drum 36 on 1
//           and 3, snare 38 on 2 and 4, open hi-hat 46 on the last 16th, cymbal 49 on the first;
//           velocities 100 to 127
//   stress  32 keys (35 to 66) struck together on every 16th at velocity 127
#include "lv2/LilvHost.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kSixteenth = 6000; // samples at 120 BPM and 48 kHz
constexpr int kSeconds = 20;
constexpr int kRuns = 5;

using Event = LilvHost::Instance::Event;
// The notes struck at one 16th of the loop.
using Pattern = std::function<std::vector<Event>(long sixteenth)>;

Event note(int key, int velocity)
{
    return { 0, { 0x99, static_cast<unsigned char>(key), static_cast<unsigned char>(velocity) }, {}, 0.0f };
}

std::vector<Event> groove(long sixteenth)
{
    const long step = sixteenth % 16;
    const int velocity = 100 + static_cast<int>((step * 9) % 28);
    std::vector<Event> notes = { note(42, velocity) };
    if (step == 0 || step == 8)
        notes.push_back(note(36, 127));
    if (step == 4 || step == 12)
        notes.push_back(note(38, 120));
    if (step == 15)
        notes.push_back(note(46, 110));
    if (step == 0)
        notes.push_back(note(49, 105));
    return notes;
}

std::vector<Event> stress(long)
{
    std::vector<Event> notes;
    for (int key = 35; key < 67; ++key)
        notes.push_back(note(key, 127));
    return notes;
}

// The process's CPU time so far (host and plug-in together).
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// CPU seconds per audio second of one run in a fresh instance.
double run(LilvHost& host, const LilvPlugin* plugin, const Pattern& pattern)
{
    LilvHost::Instance instance(host, plugin);
    const long total = static_cast<long>(LilvHost::kSampleRate) * kSeconds;
    const double start = cpuSeconds();
    for (long block = 0; block < total; block += LilvHost::kMaxBlock)
    {
        std::vector<Event> events;
        if (pattern)
            for (long at = (block + kSixteenth - 1) / kSixteenth * kSixteenth; at < block + LilvHost::kMaxBlock;
                 at += kSixteenth)
                for (auto event : pattern(at / kSixteenth))
                {
                    event.frame = static_cast<int>(at - block);
                    events.push_back(event);
                }
        instance.run(events, LilvHost::kMaxBlock);
    }
    return (cpuSeconds() - start) / kSeconds;
}
} // namespace

int main()
{
    LilvHost host(TUMBALO_LV2_DIR);
    const LilvPlugin* plugin = host.find(TUMBALO_LV2_URI);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "lv2_cost: no %s in %s\n", TUMBALO_LV2_URI, TUMBALO_LV2_DIR);
        return 1;
    }
    std::printf("CPU seconds per second of audio (48 kHz, blocks of 512, median of %d runs of %d s)\n", kRuns,
                kSeconds);
    const std::pair<const char*, Pattern> patterns[] = { { "idle", nullptr },
                                                         { "groove", groove },
                                                         { "stress", stress } };
    for (const auto& [name, pattern] : patterns)
    {
        std::vector<double> figures;
        for (int i = 0; i < kRuns; ++i)
            figures.push_back(run(host, plugin, pattern));
        std::sort(figures.begin(), figures.end());
        std::printf("%-8s %.5f\n", name, figures[kRuns / 2]);
    }
    return 0;
}
