// What the built LV2 costs a host: CPU seconds (of the rendering thread) per second of audio in the
// project's lilv host, at 48 kHz in blocks of 512, for three patterns, median of five runs of 20 s
// each; beside it, where it is installed, a peer synth-drum plug-in with its first drum kit, in the
// same run, and peer/ours. Ours plays factory kit 1 with its room, as a new instance does.
// The peak of each output shows that both sounded.
//   idle    no notes at all
//   groove  one 4/4 bar of 16ths at 120 BPM, looped (steps counted from 1): bass drum 36 on 1, 9
//           and 11, snare 38 on 5 and 13, closed hi-hat 42 on every odd step but 15, open hi-hat 46
//           on 15, cymbal 49 on step 1 of every fourth bar; velocities 100 to 127; each note held
//           half a step, the cymbal two steps
//   stress  the 32 keys from 35 up struck together on every 16th at velocity 127, held half a step
// Ours hears the notes on MIDI channel 10, the peer's kit on channel 1, where it listens.
// `lv2_cost groove` (or any patterns named) measures just those.
// The vector path ours renders on is the one TUMBALO_SIMD allows (scripts/bench.sh runs each path
// the processor has); the first line names it.
#include "LilvHost.h"
#include "ThreadCpuTime.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int kSixteenth = 6000; // samples at 120 BPM and 48 kHz
constexpr int kSeconds = 20;
constexpr int kRuns = 5;

const char* const kPeerUri = "http://zynaddsubfx.sourceforge.net";
const char* const kPeerPreset = "http://zynaddsubfx.sourceforge.net#preset_Drums_0001-Drums%20Kit1";
const char* const kPeerPackage = "zynaddsubfx-lv2";

using Event = LilvHost::Instance::Event;

// A note on channel 1 (the run puts it on the plug-in's channel), from its step for `steps` steps.
struct Note
{
    int key;
    int velocity;
    double steps = 0.5;
};
// The notes struck at one 16th of the loop.
using Pattern = std::function<std::vector<Note>(long sixteenth)>;

std::vector<Note> groove(long sixteenth)
{
    const long step = sixteenth % 16 + 1;
    const int velocity = 100 + static_cast<int>((step * 9) % 28);
    std::vector<Note> notes;
    if (step == 1 || step == 9 || step == 11)
        notes.push_back({ 36, 127 });
    if (step == 5 || step == 13)
        notes.push_back({ 38, 120 });
    if (step % 2 == 1 && step != 15)
        notes.push_back({ 42, velocity });
    if (step == 15)
        notes.push_back({ 46, 110 });
    if (step == 1 && (sixteenth / 16) % 4 == 0)
        notes.push_back({ 49, 105, 2.0 });
    return notes;
}

std::vector<Note> stress(long)
{
    std::vector<Note> notes;
    for (int key = 35; key < 67; ++key)
        notes.push_back({ key, 127 });
    return notes;
}

// Every note-on and note-off of a run, in the order of their samples.
struct Timed
{
    long at;
    Event event;
};

std::vector<Timed> timeline(const Pattern& pattern, long total, unsigned char channel)
{
    std::vector<Timed> events;
    if (!pattern)
        return events;
    for (long sixteenth = 0; sixteenth * kSixteenth < total; ++sixteenth)
        for (const Note& n : pattern(sixteenth))
        {
            const auto key = static_cast<unsigned char>(n.key);
            const long on = sixteenth * kSixteenth;
            events.push_back(
                { on,
                  { 0,
                    { static_cast<unsigned char>(0x90 | channel), key, static_cast<unsigned char>(n.velocity) },
                    {},
                    0.0f } });
            events.push_back({ on + static_cast<long>(n.steps * kSixteenth),
                               { 0, { static_cast<unsigned char>(0x80 | channel), key, 0 }, {}, 0.0f } });
        }
    // Offs before ons at the same sample, so that a key struck again is not ended by its last note.
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.at != b.at ? a.at < b.at : (a.event.midi[0] & 0xf0) < (b.event.midi[0] & 0xf0);
    });
    return events;
}

// A plug-in to measure: the preset it starts from (or none) and its MIDI channel (0 to 15).
struct Subject
{
    LilvHost& host;
    const LilvPlugin* plugin;
    const char* preset;
    unsigned char channel;
};

struct Figures
{
    double cost; // CPU seconds per audio second
    float peak;  // of both outputs
};

// The largest magnitude of the first n samples, in eight partial maxima: one chain of maxima
// through the block would cost the host more than an idle plug-in does.
float peakOf(const std::vector<float>& samples, int n)
{
    float partial[8] = {};
    for (int i = 0; i < n; ++i)
        partial[i % 8] = std::max(partial[i % 8], std::fabs(samples[static_cast<std::size_t>(i)]));
    return *std::max_element(std::begin(partial), std::end(partial));
}

// One run in a fresh instance.
Figures run(const Subject& subject, const Pattern& pattern)
{
    LilvHost::Instance instance(subject.host, subject.plugin);
    if (subject.preset != nullptr)
        instance.restorePreset(subject.preset);
    const long total = static_cast<long>(LilvHost::kSampleRate) * kSeconds;
    const std::vector<Timed> events = timeline(pattern, total, subject.channel);
    auto next = events.begin();
    std::vector<Event> block;
    float peak = 0.0f;
    // The rendering thread's own time: the host calls run() on it, and threads a plug-in keeps for
    // other work (the peer's OSC server) count for neither plug-in.
    const double start = threadCpuSeconds();
    for (long from = 0; from < total; from += LilvHost::kMaxBlock)
    {
        block.clear();
        for (; next != events.end() && next->at < from + LilvHost::kMaxBlock; ++next)
        {
            block.push_back(next->event);
            block.back().frame = static_cast<int>(next->at - from);
        }
        // The outputs read where the plug-in wrote them: a copy would add the host's work to the cost.
        const auto& outputs = instance.process(block, LilvHost::kMaxBlock);
        peak = std::max({ peak, peakOf(outputs[0], LilvHost::kMaxBlock), peakOf(outputs[1], LilvHost::kMaxBlock) });
    }
    return { (threadCpuSeconds() - start) / kSeconds, peak };
}

// The median cost of kRuns runs and the highest peak.
Figures measure(const Subject& subject, const Pattern& pattern)
{
    std::vector<double> costs;
    float peak = 0.0f;
    for (int i = 0; i < kRuns; ++i)
    {
        const Figures figures = run(subject, pattern);
        costs.push_back(figures.cost);
        peak = std::max(peak, figures.peak);
    }
    std::sort(costs.begin(), costs.end());
    return { costs[kRuns / 2], peak };
}

std::string decibels(float peak)
{
    if (peak <= 0.0f)
        return "silent";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f dB", 20.0 * std::log10(peak));
    return text;
}

std::string nameOf(const LilvPlugin* plugin)
{
    LilvNode* node = lilv_plugin_get_name(plugin);
    std::string name = node != nullptr ? lilv_node_as_string(node) : lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    lilv_node_free(node);
    return name;
}
} // namespace

int main(int argc, char** argv)
{
    using drum::vecmath::Path;
    if (argc > 1 && std::string(argv[1]) == "--paths") // for scripts/bench.sh: every path the processor has
    {
        unsetenv("TUMBALO_SIMD");
        unsetenv("TUMBALO_SCALAR");
        const Path best = drum::vecmath::bestPath();
        for (const Path path : drum::vecmath::kPaths)
            if (path <= best)
                std::printf("%s\n", drum::vecmath::nameOf(path));
        return 0;
    }
    LilvHost host(TUMBALO_LV2_DIR);
    const LilvPlugin* plugin = host.find(TUMBALO_LV2_URI);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "lv2_cost: no %s in %s\n", TUMBALO_LV2_URI, TUMBALO_LV2_DIR);
        return 1;
    }
    const Subject ours { host, plugin, nullptr, 9 };
    // The plug-in decides as this program does: the same processor, the same environment.
    std::printf("ours: the %s path\n", drum::vecmath::nameOf(drum::vecmath::bestPath()));

    // The peer from the installed plug-ins, tried once so that a host it cannot run in says why.
    LilvHost peerHost(LilvHost::kSystemPath);
    std::optional<Subject> peer;
    if (const LilvPlugin* peerPlugin = peerHost.find(kPeerUri); peerPlugin == nullptr)
        std::printf("peer: %s is not installed; `sudo apt-get install %s` (or ./scripts/bench.sh) adds it\n", kPeerUri,
                    kPeerPackage);
    else
    {
        try
        {
            LilvHost::Instance probe(peerHost, peerPlugin);
            probe.restorePreset(kPeerPreset);
            peer.emplace(Subject { peerHost, peerPlugin, kPeerPreset, 0 });
            std::printf("peer: %s, preset %s, notes on MIDI channel 1\n", nameOf(peerPlugin).c_str(), kPeerPreset);
        }
        catch (const std::exception& e)
        {
            std::printf("peer: left out, %s\n", e.what());
        }
    }

    std::printf("CPU seconds per second of audio (48 kHz, blocks of 512, median of %d runs of %d s)\n", kRuns,
                kSeconds);
    if (peer)
        std::printf("%-8s %9s %10s %9s %10s %9s\n", "", "ours", "peak", "peer", "peak", "peer/ours");
    else
        std::printf("%-8s %9s %10s\n", "", "ours", "peak");
    const std::pair<const char*, Pattern> patterns[] = { { "idle", nullptr },
                                                         { "groove", groove },
                                                         { "stress", stress } };
    std::vector<std::string> silent;
    for (const auto& [name, pattern] : patterns)
    {
        // Patterns named on the command line alone, where any are (to profile one).
        if (argc > 1 && std::find(argv + 1, argv + argc, std::string(name)) == argv + argc)
            continue;
        const Figures own = measure(ours, pattern);
        if (pattern && own.peak == 0.0f)
            silent.push_back(std::string("ours in ") + name);
        if (!peer)
        {
            std::printf("%-8s %9.5f %10s\n", name, own.cost, decibels(own.peak).c_str());
            continue;
        }
        const Figures theirs = measure(*peer, pattern);
        if (pattern && theirs.peak == 0.0f)
            silent.push_back(std::string("the peer in ") + name);
        std::printf("%-8s %9.5f %10s %9.5f %10s %9.1f\n", name, own.cost, decibels(own.peak).c_str(), theirs.cost,
                    decibels(theirs.peak).c_str(), theirs.cost / own.cost);
    }
    for (const auto& what : silent)
        std::printf("silent: %s, so its figure measures no sound\n", what.c_str());
    return silent.empty() ? 0 : 1;
}
