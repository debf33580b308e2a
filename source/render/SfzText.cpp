#include "render/SfzText.h"

#include "dsp/OutputStage.h"
#include "dsp/VoiceRules.h"
#include "model/MidiNoteMap.h"
#include "model/SoundLibrary.h"
#include "text/GermanText.h"
#include "text/ValueText.h"

#include <cmath>
#include <vector>

namespace sfztext
{
namespace
{
constexpr int kVelocityPointsPerLine = 8;
constexpr int kShared = 100; // SFZ group numbers of choke groups with more than two pads

using german::text;

// The engine chokes only other pads of a group. SFZ's off_by names one group: two pads choke each
// other exactly, each in its own group; with three or more, the pads share one group, which also
// lets a pad cut its own ringing strike.
struct Choke
{
    int group = 0; // 0: none
    int offBy = 0;
};

Choke chokeOf(const kitexport::Kit& kit, int pad)
{
    const int group = kit.pads[static_cast<std::size_t>(pad)].group;
    if (group <= 0)
        return {};
    std::vector<int> members;
    for (int other = 0; other < drum::kNumPads; ++other)
        if (kit.pads[static_cast<std::size_t>(other)].group == group)
            members.push_back(other);
    if (members.size() < 2)
        return {};
    if (members.size() == 2)
        return { pad + 1, (members[0] == pad ? members[1] : members[0]) + 1 };
    return { kShared + group, kShared + group };
}

// The engine's gain at MIDI velocity N for sensitivity s: s·v² + (1 − s), v = N / 127.
float velocityGain(float sensitivity, int velocity)
{
    const float v = static_cast<float>(velocity) / 127.0f;
    return sensitivity * v * v + (1.0f - sensitivity);
}

// One point per MIDI velocity of the range, so that a sampler's straight lines between points are
// exact where notes can fall. A sample struck at velocity T already holds the gain at T, so each
// point is the gain at N over it; the one sample of a pad without layers was struck at full
// velocity, where the gain is 1.
juce::String velocityCurve(float sensitivity, kitexport::VelocityRange range, float gainInSample)
{
    juce::String curve;
    for (int velocity = range.lowest; velocity <= range.highest; ++velocity)
    {
        const float point = velocityGain(sensitivity, velocity) / gainInSample;
        curve << "amp_velcurve_" << velocity << '=' << valuetext::decimal(point, 6)
              << ((velocity - range.lowest + 1) % kVelocityPointsPerLine == 0 || velocity == range.highest ? "\n"
                                                                                                           : " ");
    }
    return curve;
}

juce::String samplesComment(const kitexport::PadSample& sample)
{
    const int layers = static_cast<int>(kitexport::kVelocityLayers.size());
    if (sample.layered && sample.takes > 1)
        return text(": ") + juce::String(layers) + text(" Anschlagstufen mit je ") + juce::String(sample.takes)
             + text(" Schlägen im Wechsel");
    if (sample.layered)
        return text(": ") + juce::String(layers) + text(" Anschlagstufen");
    return text(": ") + juce::String(sample.takes) + text(" Schläge im Wechsel");
}

// The processor's output level ahead of its soft clip, in dB.
float outputVolume(float gainDecibels)
{
    const float factor = drum::outputstage::kHeadroom * drum::outputstage::gainFactor(gainDecibels);
    return factor > 0.0f ? std::max(20.0f * std::log10(factor), -144.0f) : -144.0f;
}

juce::String decibels(float value) { return valuetext::decimal(value, 3); }

// A choked voice's gain falls exponentially until the engine counts it silent; the release a
// player is told is that whole fall.
juce::String chokeRelease()
{
    return valuetext::decimal(drum::voicerules::kChokeFadeSeconds * std::log(1.0f / drum::voicerules::kSilence), 4);
}
} // namespace

std::string write(const kitexport::Kit& kit, const std::array<float, drum::kNumPads>& headroomDecibels)
{
    const float output = outputVolume(kit.gainDecibels);
    juce::String sfz;
    sfz << "// Tumbalo Oase: " << SoundLibrary::fileNameFor(kit.name) << "\n"
        << text("// Je Pad ein Schlag mit voller Stärke. Klingt ein Pad je nach Anschlag anders, gibt es einen\n"
                "// Schlag je Anschlagstufe; schwanken seine Schläge zufällig, mehrere, die sich abwechseln.\n"
                "// Jede Anschlagstärke klingt so laut wie im Plug-in; die Lautstärke unter <global> ist die\n"
                "// Ausgangsstufe des Plug-ins vor der weichen Begrenzung. Ein Pad, dessen Schläge lauter als\n"
                "// -0,3 dBFS wären, ist leiser gespeichert; die Lautstärke seiner Gruppen gibt es zurück.\n")
        // The engine starts a strike at once: without ampeg_attack=0 players fade it in.
        << "\n<global>\nloop_mode=one_shot\nampeg_attack=0\nvolume=" << decibels(output) << "\n";

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto& params = kit.pads[static_cast<std::size_t>(pad)];
        const auto samples = kitexport::samplesOf(pad, params);
        sfz << "\n// " << text(drum::kPads[pad].name) << (samples.size() > 1 ? samplesComment(samples[0]) : "") << "\n";
        const Choke choke = chokeOf(kit, pad);
        const float headroom = headroomDecibels[static_cast<std::size_t>(pad)];
        for (const auto& sample : samples)
        {
            sfz << "<group>\nsample=" << sample.fileName << "\n";
            if (sample.layered)
                sfz << "lovel=" << sample.range.lowest << " hivel=" << sample.range.highest << "\n";
            if (sample.takes > 1)
                sfz << "seq_length=" << sample.takes << " seq_position=" << sample.take + 1 << "\n";
            const float gainInSample = sample.layered ? velocityGain(params.velocity, sample.strikeVelocity) : 1.0f;
            sfz << velocityCurve(params.velocity, sample.range, gainInSample);
            // A group's volume replaces the global one, so it carries the output level too.
            if (headroom > 0.0f)
                sfz << "volume=" << decibels(output + headroom) << "\n";
            // One-shots ignore note-off, so the release acts only when another pad chokes this one.
            if (choke.group > 0)
                sfz << "group=" << choke.group << " off_by=" << choke.offBy
                    << "\noff_mode=normal ampeg_release=" << chokeRelease() << "\n";
            for (int note = 0; note < 128; ++note)
                if (notemap::targetOf(note).pad == pad)
                    sfz << "<region> key=" << note << "\n";
        }
    }
    return sfz.toStdString();
}
} // namespace sfztext
