/*
 * Renders drum pads to WAV files, singly or as a whole kit with an SFZ text beside them. For a
 * kit, each pad is planned as a list of samples, rendered strike by strike, lowered by one common
 * gain where it peaks too high, and written. The amount of lowering is collected per pad and
 * handed to the SFZ text, which comes last. A stop or a failed write ends the export at once and
 * leaves the files written so far in the folder.
 */
#include "render/KitExport.h"

#include "dsp/StrikeShape.h"
#include "model/ParameterIds.h"
#include "model/SoundLibrary.h"
#include "plugin/TumbaloProcessor.h"
#include "render/OneShot.h"
#include "render/SfzText.h"
#include "text/GermanText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kitexport
{
namespace
{
using german::text;

Result notWritten(const juce::File& file)
{
    return { false,
             text("„") + file.getFullPathName()
                 + text("“ ließ sich nicht schreiben. Bitte prüfen, ob der Ordner besteht, beschreibbar ist "
                        "und genug Platz hat."),
             0.0f };
}

Result stopped() { return { false, text("Der Export wurde abgebrochen."), 0.0f }; }

// The gain must be above zero. Gains here are at most 1, so the result is zero or negative and
// callers negate it to report the lowering: 0.5 gives about -6.02, reported as 6.02 dB.
float decibelsOf(float gain) { return static_cast<float>(20.0 * std::log10(static_cast<double>(gain))); }

// The strikes of one pad, lowered together where they need headroom. Null where a stop came.
struct PadStrikes
{
    // One buffer per setup, in the order of the setups, with `gain` already applied.
    std::vector<juce::AudioBuffer<float>> audio;
    float gain = 1.0f;
};

// A stop is noticed between strikes, not within one. With an empty `stopRequested` the result
// always holds a value.
std::optional<PadStrikes> renderPad(const drum::PadParams& params, const std::vector<oneshot::Setup>& setups,
                                    const std::function<bool()>& stopRequested)
{
    PadStrikes strikes;
    float peak = 0.0f;
    for (const auto& setup : setups)
    {
        if (stopRequested && stopRequested())
            return std::nullopt;
        strikes.audio.push_back(oneshot::render(params, setup));
        peak = std::max(peak, strikes.audio.back().getMagnitude(0, strikes.audio.back().getNumSamples()));
    }
    // One gain for all strikes keeps their loudness relative to each other; scaling each by its
    // own peak would level out the velocity layers.
    strikes.gain = headroomGain(peak);
    if (strikes.gain < 1.0f)
        for (auto& audio : strikes.audio)
            audio.applyGain(strikes.gain);
    return strikes;
}
} // namespace

// A peak at twice the ceiling gives 0.5. Silence and peaks up to the ceiling give 1, so the
// division never meets a zero peak.
float headroomGain(float peak)
{
    const float ceiling = juce::Decibels::decibelsToGain(kPeakCeilingDecibels);
    return peak > ceiling ? ceiling / peak : 1.0f;
}

// Copies the values out, so edits made to the processor afterwards do not reach an export that is
// using this kit.
Kit kitOf(TumbaloProcessor& processor)
{
    Kit kit;
    kit.name = processor.getKitName();
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        kit.pads[static_cast<std::size_t>(pad)] = processor.getPadParameters().record(pad);
    auto& parameters = processor.getParameterState();
    kit.roomSize = parameters.getRawParameterValue(ids::roomSize)->load();
    kit.gainDecibels = parameters.getRawParameterValue(ids::gain)->load();
    return kit;
}

// The number counts from 1 and has two digits, so files sort in pad order and pads with equal
// names still get different files.
juce::String padFileName(int pad)
{
    return juce::String(pad + 1).paddedLeft('0', 2) + " " + SoundLibrary::fileNameFor(text(drum::kPads[pad].name))
         + ".wav";
}

juce::String sfzFileName(const juce::String& kitName) { return SoundLibrary::fileNameFor(kitName) + ".sfz"; }

// Plans the files without rendering: one per take in each velocity layer. A layer whose highest
// velocity is 64 has " v064" in its name and its second take " rr2"; a pad with neither layers nor
// varying strikes gets one file under its plain name.
std::vector<PadSample> samplesOf(int pad, const drum::PadParams& params)
{
    const bool layered = drum::velocityBendsStrikes(params);
    const int takes = drum::strikesVary(params) ? kTakes : 1;
    const auto plain = padFileName(pad).dropLastCharacters(4); // ".wav"
    std::vector<PadSample> samples;
    const auto addLayer = [&](VelocityRange range) {
        for (int take = 0; take < takes; ++take)
        {
            PadSample sample;
            sample.fileName = plain;
            // Three digits and numbers from 1, so that a file browser sorts them as they play.
            if (layered)
                sample.fileName << " v" << juce::String(range.highest).paddedLeft('0', 3);
            if (takes > 1)
                sample.fileName << " rr" << (take + 1);
            sample.fileName << ".wav";
            sample.range = range;
            sample.take = take;
            sample.takes = takes;
            sample.layered = layered;
            // A layer is rendered at the top of its range, the loudest velocity it has to cover.
            sample.strikeVelocity = range.highest;
            // The engine adds the step before each strike, its first getting kFirstSeed; unsigned
            // arithmetic wraps as the engine's counter does.
            sample.seed = drum::kFirstSeed + static_cast<std::uint32_t>(take) * drum::kSeedStep;
            samples.push_back(sample);
        }
    };
    if (layered)
        for (const auto range : kVelocityLayers)
            addLayer(range);
    else
        addLayer({});
    return samples;
}

Result exportPad(const juce::File& file, const drum::PadParams& params, float roomSize, const Options& options)
{
    // The empty stop function means the result cannot be null, so it is used below without a
    // check.
    const auto strikes = renderPad(params, { { options.sampleRate, options.withRoom, roomSize } }, {});
    if (!wavoutput::write(file, strikes->audio.front(), options.sampleRate, options.format))
        return notWritten(file);
    return { true, {}, -decibelsOf(strikes->gain) };
}

Result exportKit(const juce::File& folder, const Kit& kit, const Options& options,
                 const std::function<bool()>& stopRequested)
{
    if (!folder.createDirectory())
        return notWritten(folder);
    // Filled pad by pad in the loop and complete only after it, when the SFZ text needs every
    // entry.
    std::array<float, drum::kNumPads> headroomDecibels {};
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto& params = kit.pads[static_cast<std::size_t>(pad)];
        const auto samples = samplesOf(pad, params);
        std::vector<oneshot::Setup> setups;
        for (const auto& sample : samples)
            setups.push_back({ options.sampleRate, options.withRoom, kit.roomSize, sample.velocity(), sample.seed });
        // All of a pad's strikes at once: its one gain depends on the loudest.
        const auto strikes = renderPad(params, setups, stopRequested);
        if (!strikes)
            return stopped();
        headroomDecibels[static_cast<std::size_t>(pad)] = -decibelsOf(strikes->gain);
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            // Asked again before each file, since a stop may come after the pad's rendering is
            // done.
            if (stopRequested && stopRequested())
                return stopped();
            const auto file = folder.getChildFile(samples[i].fileName);
            if (!wavoutput::write(file, strikes->audio[i], options.sampleRate, options.format))
                return notWritten(file);
        }
    }
    // Written after the samples, so this export adds an SFZ file only once every WAV file of the
    // kit has been written.
    const auto sfz = folder.getChildFile(sfzFileName(kit.name));
    if (SoundLibrary::write(sfz, sfztext::write(kit, headroomDecibels), true) != SoundLibrary::Saved::saved)
        return notWritten(sfz);
    return { true, {}, 0.0f };
}
} // namespace kitexport
