// tumbalo-render: plays a MIDI file through the plug-in offline and writes a WAV file, or exports
// a kit as one-shots with an SFZ file. Messages are one German line each; see --help.
#include "RenderOptions.h"

#include "model/SoundLibrary.h"
#include "plugin/TumbaloProcessor.h"
#include "render/KitExport.h"
#include "render/SongRender.h"
#include "render/StemRender.h"
#include "text/GermanText.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <utility>

namespace
{
// These values become the process's exit status. A command line that cannot be parsed gives
// misuse, and anything that goes wrong afterwards gives failure, so scripts can tell the two
// apart. The help text promises the same numbers, so both have to change together.
enum Exit
{
    success = 0,
    failure = 1,
    misuse = 2
};

using german::text;
juce::String quoted(const juce::File& file) { return text("„") + file.getFullPathName() + text("“"); }

// Returns the exit status as well as printing, so a caller can report and leave in one statement,
// as in "return fail(problem)".
int fail(const juce::String& message)
{
    std::fprintf(stderr, "tumbalo-render: %s\n", message.toRawUTF8());
    return failure;
}

// The whole file, or a message saying why not.
std::optional<juce::MemoryBlock> readWhole(const juce::File& file, juce::String& problem)
{
    // `problem` is written only when nothing is returned. A folder also fails existsAsFile(), so
    // isDirectory() is asked afterwards to choose between "is a folder" and "does not exist".
    juce::MemoryBlock data;
    if (!file.existsAsFile())
        problem = quoted(file) + (file.isDirectory() ? text(" ist ein Ordner, keine Datei.") : text(" gibt es nicht."));
    else if (!file.loadFileAsData(data))
        problem = quoted(file) + text(" ließ sich nicht lesen; bitte die Rechte prüfen.");
    else
        return data;
    return std::nullopt;
}

// A warning only: it leaves the exit status at success and is printed even with --quiet, which
// silences just progress and results.
void warnIfClipped(bool clipped)
{
    if (clipped)
        std::fprintf(
            stderr, "%s\n",
            text("Achtung: Samples über Vollaussteuerung wurden abgeschnitten; --format f32 behält sie.").toRawUTF8());
}

// Applies --state and --kit; an empty string when all went well.
juce::String setUp(TumbaloProcessor& processor, const RenderOptions& options)
{
    // The state is restored before any kit is loaded, because the kit has to replace the pads that
    // came with the state. In the reverse order the state would overwrite the kit just chosen.
    juce::String problem;
    if (options.stateFile != juce::File())
    {
        const auto state = readWhole(options.stateFile, problem);
        if (!state)
            return problem;
        if (!processor.restoreState(state->getData(), static_cast<int>(state->getSize())))
            return quoted(options.stateFile) + text(" ist kein gespeicherter Zustand von Tumbalo Oase.");
    }
    // factoryKit is an optional, so kit 0 counts as a request and differs from no --kit at all.
    // With neither kind of kit given, the pads stay as the state or the fresh processor left them.
    if (options.factoryKit)
        processor.loadKit(*options.factoryKit);
    else if (options.kitFile != juce::File())
    {
        const auto loaded = SoundLibrary::readKit(options.kitFile);
        if (!loaded.content)
            return loaded.message;
        processor.loadUserKit(juce::String::fromUTF8(loaded.content->name.c_str()), loaded.content->pads);
    }
    return {};
}

// A line on the terminal that says how far the render has come, once it takes a while.
class ProgressLine
{
public:
    // Drawing needs a terminal on stderr. With stderr redirected to a file, the carriage returns
    // and repeated percentages would only clutter it.
    explicit ProgressLine(bool wanted) : shown(wanted && isatty(fileno(stderr)) != 0) {}
    // Blanks the line with 40 spaces, more than the longest text drawn, and returns the cursor to
    // the start. If nothing was drawn, nothing is printed.
    ~ProgressLine()
    {
        if (drawn)
            std::fprintf(stderr, "\r%40s\r", "");
    }

    // May be called as often as the renderer likes: nothing appears in the first two seconds, and
    // after that at most one redraw happens every 200 ms, about five a second.
    void update(long long rendered, long long songEnd)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!shown || now - started < std::chrono::seconds(2) || now - lastDrawn < std::chrono::milliseconds(200))
            return;
        lastDrawn = now;
        drawn = true;
        // The percentage covers the song without its tail: 240000 of 480000 samples gives 50.
        // Since rendered is below songEnd here, it stops at 99, and a songEnd of 0 goes to the
        // other branch instead of dividing by zero.
        if (rendered < songEnd)
            std::fprintf(stderr, "\rRendern … %3d %%", static_cast<int>(100 * rendered / songEnd));
        else
            std::fprintf(stderr, "\rRendern … Ausklingen   ");
        std::fflush(stderr);
    }

private:
    const bool shown;
    bool drawn = false;
    // Set when the object is constructed, so the two seconds of silence count from there and not
    // from the first update.
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDrawn;
};

// The song to play, or why there is none.
std::optional<midisong::Song> readSong(const juce::File& file, juce::String& problem)
{
    // Both ways to fail, an unreadable file and content refused by the MIDI reader, end with a
    // message in `problem` and an empty result.
    const auto data = readWhole(file, problem);
    if (!data)
        return std::nullopt;
    auto reading = midisong::read(data->getData(), data->getSize());
    if (!reading.song)
        problem = quoted(file) + ": " + reading.refusal;
    // The song is a member of a local object, so a plain return would copy it; the move avoids
    // that.
    return std::move(reading.song);
}

// The song is read before the writer is created, so an unusable MIDI file ends the run before the
// output is opened.
int renderSong(TumbaloProcessor& processor, const RenderOptions& options)
{
    juce::String problem;
    const auto song = readSong(options.midiFile, problem);
    if (!song)
        return fail(problem);

    wavoutput::Writer writer(options.output, options.sampleRate, options.formatToWrite());
    if (!writer.isOpen())
        return fail(quoted(options.output) + text(" ließ sich nicht anlegen; bitte Ordner und Rechte prüfen."));
    ProgressLine progress(!options.quiet);
    // The first callback hands back what write() returns, so the renderer learns when writing
    // fails. A negative count means failure; otherwise it is the length in samples, and 480000 at
    // 48000 Hz is reported as 10.00 s.
    const auto samples = songrender::render(
        processor, *song, { options.sampleRate, options.blockSize, options.tailSeconds },
        [&writer](const float* left, const float* right, int n) { return writer.write(left, right, n); },
        [&progress](long long rendered, long long songEnd) { progress.update(rendered, songEnd); });
    // The order matters: after a failed render the condition is already true, so commit() is not
    // called for incomplete audio.
    if (samples < 0 || !writer.commit())
        return fail(quoted(options.output) + text(" ließ sich nicht schreiben; ist genug Platz?"));

    warnIfClipped(writer.clipped());
    if (!options.quiet)
        std::printf("%s: %.2f s, %.0f Hz, %s\n", options.output.getFullPathName().toRawUTF8(),
                    static_cast<double>(samples) / options.sampleRate, options.sampleRate,
                    wavoutput::nameOf(options.formatToWrite()));
    return success;
}

// The stems: the multi-output edition with every pad on its own output, each output a file.
int renderStems(TumbaloProcessor& processor, const RenderOptions& options)
{
    // Relies on main having built the processor as the multi-output edition, which it does when a
    // stems folder is set.
    juce::String problem;
    const auto song = readSong(options.midiFile, problem);
    if (!song)
        return fail(problem);

    ProgressLine progress(!options.quiet);
    const auto result = stemrender::render(
        processor, *song, { options.sampleRate, options.blockSize, options.tailSeconds }, options.stemsFolder,
        options.formatToWrite(),
        [&progress](long long rendered, long long songEnd) { progress.update(rendered, songEnd); });
    if (result.samples < 0)
        return fail(result.problem);

    // Bit n of padsWithFiles stands for pad n. With bits 0 and 2 set, pads 0 and 2 have files and
    // pad 1 is listed here by name.
    juce::StringArray silent;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if ((result.padsWithFiles & (1u << pad)) == 0)
            silent.add(text(drum::kPads[pad].name));
    if (!options.quiet)
    {
        // The extra 1 is the main output's file. With 12 pads of which 3 are silent, the count is
        // 1 + 12 - 3 = 10.
        std::printf("%s: %d Dateien, %.2f s, %.0f Hz, %s\n", options.stemsFolder.getFullPathName().toRawUTF8(),
                    1 + drum::kNumPads - silent.size(), static_cast<double>(result.samples) / options.sampleRate,
                    options.sampleRate, wavoutput::nameOf(options.formatToWrite()));
        if (!silent.isEmpty())
            std::printf("%s\n",
                        (text("Keine Datei für Pads, die nie erklingen: ") + silent.joinIntoString(", ")).toRawUTF8());
    }
    return success;
}

int exportKit(TumbaloProcessor& processor, const RenderOptions& options)
{
    // The kit is taken from the processor and not from the options, so whatever setUp loaded
    // through --state or --kit is what gets exported.
    const auto kit = kitexport::kitOf(processor);
    const auto result = kitexport::exportKit(options.exportFolder, kit,
                                             { options.sampleRate, options.formatToWrite(), options.withRoom });
    if (!result.written)
        return fail(result.problem);
    if (!options.quiet)
        std::printf("%s\n", (text("Kit „") + kit.name + text("“: 12 Pads und „") + kitexport::sfzFileName(kit.name)
                             + text("“ in ") + quoted(options.exportFolder))
                                .toRawUTF8());
    return success;
}
} // namespace

int main(int argc, char** argv)
{
    // Arguments are decoded as UTF-8 so that umlauts in file names survive. Index 0, the program's
    // name, is left out as parseOptions expects.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));
    // Parsing comes before JUCE and the processor are set up, so a wrong call or --help ends
    // without starting either.
    const auto parsed = parseOptions(arguments);
    if (!parsed.options)
    {
        std::fprintf(stderr, "tumbalo-render: %s %s\n", parsed.error.toRawUTF8(),
                     text("(tumbalo-render --help zeigt alle Optionen)").toRawUTF8());
        return misuse;
    }
    const auto& options = *parsed.options;
    if (options.help)
    {
        std::printf("%s", helpText().toRawUTF8());
        return success;
    }

    // Must be declared before the processor: locals are destroyed in reverse order, so JUCE then
    // outlives it.
    const juce::ScopedJuceInitialiser_GUI juce; // the parameter state expects a message thread
    // The edition is fixed at construction, so it has to be known before any state or kit is
    // loaded.
    TumbaloProcessor processor(options.renderingStems() ? Edition::multiOutput : Edition::stereo);
    if (const auto problem = setUp(processor, options); problem.isNotEmpty())
        return fail(problem);
    if (options.renderingStems())
        return renderStems(processor, options);
    return options.exporting() ? exportKit(processor, options) : renderSong(processor, options);
}
