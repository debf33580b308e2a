/*
 * Turns the command line into either a complete set of options or one German error line, and
 * builds the help text. The arguments are walked once, each value being checked where it is read,
 * and the first problem ends the parse. Only after the walk are combinations checked, since
 * options may come in any order. A file left at its default or an empty optional means "not
 * given", which those later checks and the caller's choice of mode rely on.
 */
#include "RenderOptions.h"

#include "kit/PadCatalogue.h"
#include "render/SongRender.h"
#include "text/GermanText.h"

namespace
{
using german::text;

// An absolute path passes through unchanged, because getChildFile() returns it as it is; only
// relative ones are joined to the working directory.
juce::File fileAt(const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile(path); }

// A whole or decimal number, nothing else around it.
std::optional<double> numberIn(const juce::String& value)
{
    // The characters are checked first because getDoubleValue() would read "480x0" as 480 and
    // ignore the rest. Signs and exponents are refused, so "-5" and "1e3" give nothing and no
    // result is negative. Comparing the first and last dot catches "1.2.3" (positions 1 and 3);
    // without a dot both are -1 and agree.
    const auto trimmed = value.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.")
        || trimmed.indexOfChar('.') != trimmed.lastIndexOfChar('.'))
        return std::nullopt;
    return trimmed.getDoubleValue();
}
} // namespace

ParsedOptions parseOptions(const juce::StringArray& arguments)
{
    RenderOptions options;
    // Collects whatever is not an option, including a lone "-". How many are allowed depends on
    // the mode, so they are counted after the loop.
    juce::StringArray inputs;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Every option whose branch below reads `value` must be listed here. One left out would
        // get an empty value, and the word after it would be parsed as an argument of its own.
        const auto needsValue = juce::StringArray { "-o",       "--kit",  "--state",      "--rate", "--block",
                                                    "--format", "--tail", "--export-kit", "--stems" }
                                    .contains(argument);
        // The next word is taken as the value even if it starts with a dash. So "--tail -1"
        // reaches the number check and gets the message about the range, not one about an unknown
        // option.
        if (needsValue && i + 1 >= arguments.size())
            return { {}, argument + text(" braucht einen Wert.") };
        // Moving i on consumes the value, so the loop does not see it again as an input file.
        const juce::String value = needsValue ? arguments[++i] : juce::String();

        if (argument == "-h" || argument == "--help")
            options.help = true;
        else if (argument == "--quiet" || argument == "-q")
            options.quiet = true;
        else if (argument == "--with-room")
            options.withRoom = true;
        else if (argument == "-o")
            options.output = fileAt(value);
        else if (argument == "--export-kit")
            options.exportFolder = fileAt(value);
        else if (argument == "--stems")
            options.stemsFolder = fileAt(value);
        else if (argument == "--state")
            options.stateFile = fileAt(value);
        else if (argument == "--kit")
        {
            // Digits alone mean a factory kit, so a kit file named "3" has to be given as "./3".
            // The emptiness test is needed because containsOnly() is true for an empty string.
            if (value.containsOnly("0123456789") && value.isNotEmpty())
            {
                const int kit = value.getIntValue();
                // The length limit keeps long digit strings from overflowing getIntValue() into a
                // valid kit number. "04" still means kit 4, while "004" is refused. No lower bound
                // is needed, as a minus sign cannot get here.
                if (value.length() > 2 || kit >= drum::kNumKits)
                    return {
                        {}, text("--kit ") + value + text(": Werks-Kits sind 0 bis 4; sonst eine Kit-Datei angeben.")
                    };
                options.factoryKit = kit;
            }
            else
                options.kitFile = fileAt(value);
        }
        else if (argument == "--rate")
        {
            // Compares with the rounded-down value to demand a whole number: 44100.0 passes and
            // 44100.5 does not. The limits in the message are typed out, so they must follow the
            // constants.
            const auto rate = numberIn(value);
            if (!rate || *rate != std::floor(*rate) || *rate < songrender::kMinRate || *rate > songrender::kMaxRate)
                return { {},
                         text("--rate ") + value
                             + text(": die Abtastrate muss eine ganze Zahl von 8000 bis 384000 Hz sein.") };
            options.sampleRate = *rate;
        }
        else if (argument == "--block")
        {
            const auto block = numberIn(value);
            if (!block || *block != std::floor(*block) || *block < 1 || *block > songrender::kMaxBlock)
                return { {},
                         text("--block ") + value + text(": die Blockgröße muss von 1 bis 65536 Samples reichen.") };
            // The cast loses nothing, since the value is known to be whole and between 1 and
            // kMaxBlock.
            options.blockSize = static_cast<int>(*block);
        }
        else if (argument == "--tail")
        {
            // Fractions are allowed here, and only the upper limit needs a test because numberIn
            // yields no negative number. A tail of 0 is stored as a given value, distinct from the
            // unset optional that leaves the length to the renderer.
            const auto tail = numberIn(value);
            if (!tail || *tail > songrender::kMaxTailSeconds)
                return { {}, text("--tail ") + value + text(": der Nachklang muss von 0 bis 600 Sekunden reichen.") };
            options.tailSeconds = *tail;
        }
        else if (argument == "--format")
        {
            const auto format = wavoutput::formatNamed(value);
            if (!format)
                return { {}, text("--format ") + value + text(": bekannt sind f32, s24 und s16.") };
            // Stays unset without --format, so that formatToWrite() can choose the default by mode
            // once all arguments are known.
            options.format = *format;
        }
        else if (argument.startsWith("-") && argument != "-")
            return { {}, text("Unbekannte Option ") + argument + "." };
        else
            inputs.add(argument);
    }

    // Help comes after the loop but before the combination checks: "--help" works without a MIDI
    // file, yet an unknown option or a bad value elsewhere on the line is still reported.
    if (options.help)
        return { options, {} };
    // The two forms of --kit fill different fields, so a number and a file on the same line would
    // otherwise both be kept.
    if (options.factoryKit && options.kitFile != juce::File())
        return { {}, text("--kit nur einmal angeben.") };
    // Must come before the count of inputs, because an export takes no MIDI file and would be
    // turned away there.
    if (options.exporting())
    {
        if (!inputs.isEmpty() || options.output != juce::File())
            return { {}, text("--export-kit schreibt einen Ordner; ohne MIDI-Datei und ohne -o aufrufen.") };
        return { options, {} };
    }
    // From here on a song is rendered, which takes exactly one MIDI file, whether into a single
    // WAV file or into stems.
    if (inputs.size() != 1)
        return { {},
                 inputs.isEmpty() ? text("Welche MIDI-Datei? Bitte eine angeben.")
                                  : text("Bitte nur eine MIDI-Datei angeben.") };
    if (options.renderingStems() && options.output != juce::File())
        return { {}, text("--stems schreibt einen Ordner; ohne -o aufrufen.") };
    // With the check before it, this leaves one destination for a song: the file from -o or the
    // folder from --stems.
    if (options.output == juce::File() && !options.renderingStems())
        return { {}, text("Wohin? Bitte die WAV-Datei mit -o angeben.") };
    options.midiFile = fileAt(inputs[0]);
    return { options, {} };
}

juce::String helpText()
{
    // The kit names come from the drum tables, as "0 name, 1 name" and so on, so the list follows
    // a renamed or added kit.
    juce::StringArray kits;
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        kits.add(juce::String(kit) + " " + text(drum::kKitNames[kit]));
    // KITS is a placeholder that replace() fills in wherever it occurs, so the capitalised word
    // must not appear elsewhere in the text. The ranges and defaults are plain text and have to be
    // kept in step with the checks in parseOptions and the defaults in RenderOptions.
    return text(R"(tumbalo-render: Tumbalo Oase ohne DAW
Spielt eine MIDI-Datei durch das Plug-in und schreibt, was es ausgibt, als WAV-Datei;
oder schreibt jedes Pad eines Kits als WAV-Datei, mit einer SFZ-Datei für Sampler.

Aufruf:
  tumbalo-render [Optionen] -o AUSGABE.wav SONG.mid
  tumbalo-render [Optionen] --stems ORDNER SONG.mid
  tumbalo-render --export-kit ORDNER [--kit N|DATEI] [--rate HZ] [--format F] [--with-room]

Optionen:
  -o DATEI           die WAV-Datei, die entsteht (eine vorhandene wird ersetzt)
  --kit N            Werks-Kit N: KITS
  --kit DATEI        ein eigenes Kit (Kit-Datei aus „Speichern“, .json)
  --state DATEI      ein gespeicherter Zustand des Plug-ins (Pads, Raum, Lautstärke);
                     mit --kit ersetzt das Kit die Pads des Zustands
  --rate HZ          Abtastrate, 8000 bis 384000 (Vorgabe 48000)
  --block N          Samples je Block, wie ein Host sie gibt, 1 bis 65536 (Vorgabe 512);
                     das Ergebnis hängt nicht davon ab
  --format F         f32 (32 Bit Gleitkomma), s24 oder s16 (ganzzahlig); Vorgabe beim
                     Rendern f32, beim Export s24, das jeder Sampler liest
  --tail SEKUNDEN    so lange nach dem Ende der MIDI-Datei weiter rendern; ohne: bis die
                     Ausgabe eine halbe Sekunde still ist, höchstens 30 Sekunden
  --export-kit ORDNER  je Pad eine WAV-Datei („01 Bassdrum.wav“ …): ein Schlag mit voller
                     Stärke, so lang wie der Klang; klingt ein Pad je nach Anschlag anders,
                     einer je Anschlagstufe („03 Snare v031.wav“ … „v127“), schwanken seine
                     Schläge zufällig, 4 im Wechsel („03 Snare rr1.wav“ …); dazu „<Kit>.sfz“
                     mit den Noten nach General MIDI, den Sperrgruppen und der Anschlagdynamik;
                     kein Sample lauter als -0,3 dBFS, die SFZ gleicht das aus
  --stems ORDNER     statt -o: jeder Ausgang der Mehrkanal-Ausgabe als eigene WAV-Datei,
                     „00 Haupt.wav“ mit dem Raum und je Pad eine („01 Bassdrum.wav“ …);
                     ein Pad, das nie erklingt, bekommt keine
  --with-room        beim Export den Raumanteil der Pads mitschreiben (sonst trocken)
  -q, --quiet        nur Fehler und Warnungen ausgeben
  -h, --help         diese Hilfe

Ohne --kit und --state klingt das Plug-in wie frisch geladen: Werks-Kit 0, Raum und
Lautstärke auf ihren Vorgaben. Ohne Fehler endet das Programm mit 0, bei falschem Aufruf
mit 2, bei anderen Fehlern mit 1; eine halb geschriebene Datei bleibt nie zurück.

Beispiele:
  tumbalo-render --kit 1 -o groove.wav groove.mid
  tumbalo-render --state session.bin --rate 44100 --format s24 -o mix.wav song.mid
  tumbalo-render --export-kit ~/Samples/Techno --kit 1
)")
        .replace("KITS", kits.joinIntoString(", "));
}
