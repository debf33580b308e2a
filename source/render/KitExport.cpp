#include "render/KitExport.h"

#include "dsp/StrikeShape.h"
#include "plugin/GermanText.h"
#include "plugin/ParameterIds.h"
#include "plugin/SoundLibrary.h"
#include "plugin/TumbaloProcessor.h"
#include "render/OneShot.h"
#include "render/SfzText.h"

namespace kitexport
{
namespace
{
using german::text;

Result notWritten(const juce::File& file)
{
    return { false, false,
             text("„") + file.getFullPathName()
                 + text("“ ließ sich nicht schreiben. Bitte prüfen, ob der Ordner besteht, beschreibbar ist "
                        "und genug Platz hat.") };
}

Result writeStrike(const juce::File& file, const drum::PadParams& params, const oneshot::Setup& setup,
                   wavoutput::Format format)
{
    const auto audio = oneshot::render(params, setup);
    wavoutput::Writer writer(file, setup.sampleRate, format);
    if (!writer.write(audio.getReadPointer(0), audio.getReadPointer(1), audio.getNumSamples()) || !writer.commit())
        return notWritten(file);
    return { true, writer.clipped(), {} };
}
} // namespace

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

juce::String padFileName(int pad)
{
    return juce::String(pad + 1).paddedLeft('0', 2) + " " + SoundLibrary::fileNameFor(text(drum::kPads[pad].name))
         + ".wav";
}

juce::String sfzFileName(const juce::String& kitName) { return SoundLibrary::fileNameFor(kitName) + ".sfz"; }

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
    return writeStrike(file, params, { options.sampleRate, options.withRoom, roomSize }, options.format);
}

Result exportKit(const juce::File& folder, const Kit& kit, const Options& options,
                 const std::function<bool()>& stopRequested)
{
    if (!folder.createDirectory())
        return notWritten(folder);
    Result result { true, false, {} };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto& params = kit.pads[static_cast<std::size_t>(pad)];
        for (const auto& sample : samplesOf(pad, params))
        {
            if (stopRequested && stopRequested())
                return { false, result.clipped, text("Der Export wurde abgebrochen.") };
            const oneshot::Setup setup { options.sampleRate, options.withRoom, kit.roomSize, sample.velocity(),
                                         sample.seed };
            const auto written = writeStrike(folder.getChildFile(sample.fileName), params, setup, options.format);
            if (!written.written)
                return written;
            result.clipped = result.clipped || written.clipped;
        }
    }
    const auto sfz = folder.getChildFile(sfzFileName(kit.name));
    if (SoundLibrary::write(sfz, sfztext::write(kit), true) != SoundLibrary::Saved::saved)
        return notWritten(sfz);
    return result;
}
} // namespace kitexport
