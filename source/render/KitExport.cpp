#include "render/KitExport.h"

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

Result exportPad(const juce::File& file, const drum::PadParams& params, float roomSize, const Options& options)
{
    const auto audio = oneshot::render(params, { options.sampleRate, options.withRoom, roomSize });
    wavoutput::Writer writer(file, options.sampleRate, options.format);
    if (!writer.write(audio.getReadPointer(0), audio.getReadPointer(1), audio.getNumSamples()) || !writer.commit())
        return notWritten(file);
    return { true, writer.clipped(), {} };
}

Result exportKit(const juce::File& folder, const Kit& kit, const Options& options,
                 const std::function<bool()>& stopRequested)
{
    if (!folder.createDirectory())
        return notWritten(folder);
    Result result { true, false, {} };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        if (stopRequested && stopRequested())
            return { false, result.clipped, text("Der Export wurde abgebrochen.") };
        const auto written = exportPad(folder.getChildFile(padFileName(pad)), kit.pads[static_cast<std::size_t>(pad)],
                                       kit.roomSize, options);
        if (!written.written)
            return written;
        result.clipped = result.clipped || written.clipped;
    }
    const auto sfz = folder.getChildFile(sfzFileName(kit.name));
    if (SoundLibrary::write(sfz, sfztext::write(kit), true) != SoundLibrary::Saved::saved)
        return notWritten(sfz);
    return result;
}
} // namespace kitexport
