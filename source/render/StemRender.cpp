/*
 * Renders a song once and splits the output into a stereo file for the main pair and one for each
 * pad that sounds. The splitting happens in the sink passed to the song renderer, which opens pad
 * files on demand and fills in the silence they missed, so all files start together and stay
 * equally long. Writers are committed only after the whole render has succeeded.
 */
#include "render/StemRender.h"

#include "kit/PadCatalogue.h"
#include "plugin/TumbaloProcessor.h"
#include "render/KitExport.h"
#include "text/GermanText.h"

#include <memory>
#include <vector>

namespace stemrender
{
namespace
{
using german::text;

juce::String quoted(const juce::File& file) { return text("„") + file.getFullPathName() + text("“"); }

// Compares with exact zero rather than the quiet level, so even the faintest start of a strike
// opens the pad's file.
bool silent(const juce::AudioBuffer<float>& outputs, int firstChannel, int samples)
{
    return outputs.getMagnitude(firstChannel, 0, samples) == 0.0f
        && outputs.getMagnitude(firstChannel + 1, 0, samples) == 0.0f;
}

// Writes zeros: what a pad's file holds from the start until the pad first sounds.
bool writeSilence(wavoutput::Writer& writer, long long samples)
{
    const std::vector<float> zeros(4096, 0.0f);
    for (long long left = samples; left > 0;)
    {
        // The last piece may be shorter: 10000 samples go out as 4096, 4096 and 1808. For 0
        // samples the loop is skipped and the result is true.
        const int n = static_cast<int>(std::min<long long>(left, static_cast<long long>(zeros.size())));
        if (!writer.write(zeros.data(), zeros.data(), n))
            return false;
        left -= n;
    }
    return true;
}
} // namespace

juce::String mainFileName() { return "00 Haupt.wav"; }

Result render(TumbaloProcessor& processor, const midisong::Song& song, const songrender::Settings& settings,
              const juce::File& folder, wavoutput::Format format, const songrender::Progress& progress)
{
    Result result;
    jassert(processor.getEdition() == Edition::multiOutput);
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        result.problem = quoted(folder) + text(" ließ sich nicht anlegen; bitte Pfad und Rechte prüfen.");
        return result;
    }
    processor.getOutputAssignment().setAll(true);

    const auto writerFor = [&](const juce::String& name) {
        return std::make_unique<wavoutput::Writer>(folder.getChildFile(name), settings.sampleRate, format);
    };
    auto mainWriter = writerFor(mainFileName());
    // A pad's file is opened when the pad first sounds, and so only for pads that do.
    std::vector<std::unique_ptr<wavoutput::Writer>> padWriters(drum::kNumPads);
    // Shared with the sink, so that a file that could not be opened gets its own message, apart
    // from a failed write.
    bool opened = mainWriter->isOpen();
    long long written = 0;

    const auto samples = songrender::renderOutputs(
        processor, song, settings,
        [&](const juce::AudioBuffer<float>& outputs, int n) {
            if (!opened || !mainWriter->write(outputs.getReadPointer(0), outputs.getReadPointer(1), n))
                return false;
            for (int pad = 0; pad < drum::kNumPads; ++pad)
            {
                // The main pair takes channels 0 and 1, so pad 0 is on 2 and 3, pad 2 on 6 and 7.
                const int channel = 2 + 2 * pad;
                auto& writer = padWriters[static_cast<std::size_t>(pad)];
                if (writer == nullptr)
                {
                    if (silent(outputs, channel, n))
                        continue;
                    writer = writerFor(kitexport::padFileName(pad));
                    // `written` does not yet include the current piece, so the silence ends just
                    // where this piece begins. With pieces of 512, a pad first heard in the third
                    // gets 1024 zeros.
                    if (!(opened = writer->isOpen()) || !writeSilence(*writer, written))
                        return false;
                }
                if (!writer->write(outputs.getReadPointer(channel), outputs.getReadPointer(channel + 1), n))
                    return false;
            }
            written += n;
            return true;
        },
        progress);

    if (!opened)
    {
        result.problem = text("In ") + quoted(folder)
                       + text(" ließ sich keine Datei anlegen; bitte die Rechte prüfen.");
        return result;
    }
    // A stopped render returns -1, and the short-circuit then keeps every writer from being
    // committed; likewise, after one failed commit no later writer is tried.
    bool committed = samples >= 0 && mainWriter->commit();
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if (auto& writer = padWriters[static_cast<std::size_t>(pad)]; writer != nullptr)
        {
            committed = committed && writer->commit();
            // One bit per pad: files for pads 0 and 2 give 5. The bit is set whether or not the
            // commit succeeded, so the failure branch below clears the mask.
            result.padsWithFiles |= 1u << pad;
        }
    if (!committed)
    {
        result.problem = text("In ") + quoted(folder)
                       + text(" ließen sich nicht alle Dateien schreiben; ist genug Platz?");
        result.padsWithFiles = 0;
        return result;
    }
    result.samples = samples;
    return result;
}
} // namespace stemrender
