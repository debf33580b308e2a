#include "render/SfzText.h"

#include "plugin/GermanText.h"
#include "plugin/MidiNoteMap.h"
#include "plugin/OutputStage.h"
#include "plugin/SoundLibrary.h"
#include "plugin/ValueText.h"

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

// The engine's gain at velocity v (0..1) is s·v² + (1 − s) for sensitivity s; one point per MIDI
// velocity, so a sampler's straight lines between points are exact where notes can fall.
juce::String velocityCurve(float sensitivity)
{
    juce::String curve;
    for (int velocity = 1; velocity <= 127; ++velocity)
    {
        const float v = static_cast<float>(velocity) / 127.0f;
        const float gain = sensitivity * v * v + (1.0f - sensitivity);
        curve << "amp_velcurve_" << velocity << '=' << valuetext::decimal(gain, 6)
              << (velocity % kVelocityPointsPerLine == 0 || velocity == 127 ? "\n" : " ");
    }
    return curve;
}

// The processor's output level ahead of its soft clip, in dB.
juce::String outputVolume(float gainDecibels)
{
    const float factor = outputstage::kHeadroom * outputstage::gainFactor(gainDecibels);
    return valuetext::decimal(factor > 0.0f ? std::max(20.0f * std::log10(factor), -144.0f) : -144.0f, 3);
}
} // namespace

std::string write(const kitexport::Kit& kit)
{
    juce::String sfz;
    sfz << "// Tumbalo Oase: " << SoundLibrary::fileNameFor(kit.name) << "\n"
        << text("// Je Pad ein Schlag mit voller Stärke. Jede Anschlagstärke klingt so laut wie im Plug-in;\n"
                "// die Lautstärke unter <global> ist die Ausgangsstufe des Plug-ins vor der weichen Begrenzung.\n")
        << "\n<global>\nloop_mode=one_shot\nvolume=" << outputVolume(kit.gainDecibels) << "\n";

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto& params = kit.pads[static_cast<std::size_t>(pad)];
        sfz << "\n// " << text(drum::kPads[pad].name) << "\n<group>\nsample=" << kitexport::padFileName(pad) << "\n"
            << velocityCurve(params.velocity);
        const Choke choke = chokeOf(kit, pad);
        if (choke.group > 0)
            sfz << "group=" << choke.group << " off_by=" << choke.offBy << "\n";
        for (int note = 0; note < 128; ++note)
            if (notemap::targetOf(note).pad == pad)
                sfz << "<region> key=" << note << "\n";
    }
    return sfz.toStdString();
}
} // namespace sfztext
