/*
 * Describes the pad parameters as data: a row holds the ID, names, range, step, unit, panel and
 * tooltips of one parameter, and for a choice also a pointer to its list of options. The kit file
 * code walks these rows to write, read and limit records, with the ID as JSON key and a non-null
 * list as the sign that the value is a code. choiceCode turns any float into such a code. A code
 * is a position in a name array, so the order of names is part of the file format.
 */
#include "kit/PadParamTable.h"

#include <cmath>

namespace drum
{
namespace
{
// The position is the code: a stored 0 shows as "Sinus" and 3 as "Rechteck". Inserting or
// reordering names would give existing kit files other waves, so a new one belongs at the end, and
// the order has to agree with the Wave enumerators that the factory kits store as numbers.
const char* const kWaveNames[] = { "Sinus", "Dreieck", "Sägezahn", "Rechteck" };
// The same rule of position ties these to the NoiseType enumerators: the factory clap stores
// N::clap as a number, and that number selects the name shown here.
const char* const kNoiseNames[] = { "Weiß", "Metall", "Knistern", "Klatschen" };
// Only three entries, so the highest code is 2. A 3 read from a kit file becomes 2 here, while it
// stays 3 for the lists with four names.
const char* const kFilterNames[] = { "Tiefpass", "Bandpass", "Hochpass" };
// Code 0 means no choke group, and code 1 is the groupA that the factory kits give to both
// hi-hats.
const char* const kGroupNames[] = { "Aus", "A", "B", "C" };

// One text for each entry of kWaveNames, in the same order. Only the names are counted by listOf,
// so a wave added there needs its text added here by hand. The wave2 row shares the names but has
// no tooltips of this kind.
const char* const kWave1Tooltips[] = {
    "Sinus: rund und tief, die klassische Bassdrum",
    "Dreieck: etwas heller, gut fuer Snare-Felle und Toms",
    "Sägezahn: scharf und obertonreich",
    "Rechteck: hohl und hart, für Kuhglocke und Zaps",
};
// Matches kNoiseNames entry by entry. The texts also say what the colour control does for each
// type, since it means brightness, pitch or density depending on the noise; the tooltip of
// noiseColour says the same in short and has to change along with them.
const char* const kNoiseTooltips[] = {
    "Weißes Rauschen, mit der Farbe dunkler oder heller",
    "Sechs schräg gestimmte Rechtecke: HiHats und Becken. Die Farbe verschiebt die Tonhöhe.",
    "Einzelne Knackser, mit der Farbe dichter oder dünner",
    "Mehrere schnelle Rauschstöße hintereinander, wie Händeklatschen",
};
// Three texts for the three filter names, in the order lowpass, bandpass, highpass.
const char* const kFilterTooltips[] = { "Lässt die Tiefen durch", "Nur ein Band um den Cutoff",
                                        "Nimmt die Tiefen weg" };
// The first text belongs to code 0, where the pad is in no group. The other three describe the
// same behaviour; only the one for A gives the hi-hats as an example, as the factory kits place
// them in that group.
const char* const kGroupTooltips[] = {
    "Keine Sperrgruppe",
    "Pads derselben Gruppe schneiden sich gegenseitig ab (z. B. HiHat zu und offen)",
    "Pads derselben Gruppe schneiden sich gegenseitig ab",
    "Pads derselben Gruppe schneiden sich gegenseitig ab",
};

// Takes the array by reference so that its length stays part of the type and N is deduced from it.
// With a plain pointer the length would be lost and would have to be kept up to date by hand.
template <int N>
constexpr ChoiceList listOf(const char* const (&names)[N])
{
    // N becomes the count that choiceCode receives through the table, so adding a name also raises
    // the highest accepted code: four names allow 0 to 3, a fifth would allow 4.
    return { names, N };
}
} // namespace

// A named object because the table rows hold its address; wave1 and wave2 both point to this one,
// so a change to the wave names reaches both oscillators.
const ChoiceList kWaveChoices = listOf(kWaveNames);
const ChoiceList kNoiseChoices = listOf(kNoiseNames);
const ChoiceList kFilterChoices = listOf(kFilterNames);
// The group is handled as a choice like the others, so a kit file stores it as a whole number, for
// example 1 for group A.
const ChoiceList kGroupChoices = listOf(kGroupNames);

using P = PadParam;
using U = Unit;
using G = Panel;

// clang-format off
const PadParamInfo kPadParamTable[kNumPadParams] = {
    // param          id             name                 start   end    step     centre  unit          choices          panel           knob label     knob tooltip
    { P::wave1,       "wave1",       "Osz 1 Welle",       0,      1,     0,       0,      U::choice,    &kWaveChoices,   G::oscillator1, nullptr,       nullptr, kWave1Tooltips },
    { P::pitch,       "pitch",       "Tonhöhe",           20,     5000,  0.01f,   200,    U::hertz,     nullptr,         G::oscillator1, "Tonhöhe",     "Grundton von Oszillator 1", nullptr },
    { P::pitchEnv,    "pitchEnv",    "Tonhöhe Hülle",     0,      48,    0.01f,   0,      U::semitones, nullptr,         G::oscillator1, "Hülle",       "Um wie viele Halbtöne der Ton beim Anschlag höher startet – der typische Bassdrum-Plopp", nullptr },
    { P::pitchDecay,  "pitchDecay",  "Tonhöhe Abfall",    0.002f, 1,     0.0001f, 0.05f,  U::seconds,   nullptr,         G::oscillator1, "Abfall",      "Wie schnell die Tonhöhe auf den Grundton fällt", nullptr },
    { P::oscLevel,    "oscLevel",    "Osz Pegel",         0,      1,     0.001f,  0,      U::percent,   nullptr,         G::oscillator1, "Pegel",       "Lautstaerke der beiden Oszillatoren", nullptr },
    { P::wave2,       "wave2",       "Osz 2 Welle",       0,      1,     0,       0,      U::choice,    &kWaveChoices,   G::oscillator2, nullptr,       nullptr, nullptr },
    { P::detune,      "detune",      "Osz 2 Verstimmung", -24,    24,    0.01f,   0,      U::semitones, nullptr,         G::oscillator2, "Verstimmung", "Abstand von Oszillator 2 zu Oszillator 1 in Halbtönen", nullptr },
    { P::mix,         "mix",         "Osz Mix",           0,      1,     0.001f,  0,      U::mix,       nullptr,         G::oscillator2, "Mix",         "Verhältnis Oszillator 1 zu Oszillator 2", nullptr },
    { P::fm,          "fm",          "FM",                0,      1,     0.001f,  0,      U::percent,   nullptr,         G::oscillator2, "FM",          "Oszillator 2 moduliert die Phase von Oszillator 1: von glockig bis metallisch", nullptr },
    { P::ring,        "ring",        "Ringmodulation",    0,      1,     0.001f,  0,      U::percent,   nullptr,         G::oscillator2, "Ring",        "Ringmodulation der beiden Oszillatoren: unharmonisch, blechern", nullptr },
    { P::noiseType,   "noiseType",   "Geräusch Art",      0,      1,     0,       0,      U::choice,    &kNoiseChoices,  G::noise,       nullptr,       nullptr, kNoiseTooltips },
    { P::noise,       "noise",       "Geräusch Pegel",    0,      1,     0.001f,  0,      U::percent,   nullptr,         G::noise,       "Menge",       "Lautstärke des Geräuschs", nullptr },
    { P::noiseColour, "noiseColour", "Geräusch Farbe",    0,      1,     0.001f,  0,      U::colour,    nullptr,         G::noise,       "Farbe",       "Links dunkel, rechts hell. Bei Metall die Tonlage, bei Knistern die Dichte.", nullptr },
    { P::noiseDecay,  "noiseDecay",  "Geräusch Abfall",   0.005f, 3,     0.0001f, 0.2f,   U::seconds,   nullptr,         G::noise,       "Abfall",      "Ausklingzeit des Geräuschs, unabhängig vom Ton – z. B. der Teppich der Snare", nullptr },
    { P::click,       "click",       "Klick",             0,      1,     0.001f,  0,      U::percent,   nullptr,         G::noise,       "Klick",       "Kurzer Impuls beim Anschlag, damit der Schlag durchsetzt", nullptr },
    { P::filterType,  "filterType",  "Filtertyp",         0,      1,     0,       0,      U::choice,    &kFilterChoices, G::filter,      nullptr,       nullptr, kFilterTooltips },
    { P::cutoff,      "cutoff",      "Cutoff",            20,     20000, 1,       1000,   U::hertz,     nullptr,         G::filter,      "Cutoff",      "Grenzfrequenz des Filters", nullptr },
    { P::resonance,   "resonance",   "Resonanz",          0,      1,     0.001f,  0,      U::percent,   nullptr,         G::filter,      "Resonanz",    "Betonung an der Grenzfrequenz – weit aufgedreht pfeift das Filter", nullptr },
    { P::filterEnv,   "filterEnv",   "Filter Hülle",      -1,     1,     0.001f,  0,      U::octaves,   nullptr,         G::filter,      "Hülle",       "Wie weit das Filter beim Anschlag auf- (rechts) oder zugeht (links)", nullptr },
    { P::filterDecay, "filterDecay", "Filter Abfall",     0.002f, 2,     0.0001f, 0.1f,   U::seconds,   nullptr,         G::filter,      "Abfall",      "Wie schnell die Filterhülle zurückgeht", nullptr },
    { P::attack,      "attack",      "Anstieg",           0,      0.5f,  0.0001f, 0.02f,  U::seconds,   nullptr,         G::amplifier,   "Anstieg",     "Einschwingzeit – bei Trommeln meist 0", nullptr },
    { P::decay,       "decay",       "Abfall",            0.01f,  5,     0.0001f, 0.4f,   U::seconds,   nullptr,         G::amplifier,   "Abfall",      "Ausklingzeit des Tons", nullptr },
    { P::drive,       "drive",       "Verzerrung",        0,      1,     0.001f,  0,      U::percent,   nullptr,         G::amplifier,   "Verzerrung",  "Sättigung bis Zerstörung – macht den Klang dichter und länger", nullptr },
    { P::group,       "group",       "Sperrgruppe",       0,      1,     0,       0,      U::choice,    &kGroupChoices,  G::amplifier,   nullptr,       nullptr, kGroupTooltips },
    { P::level,       "level",       "Pegel",             -36,    6,     0.1f,    0,      U::decibels,  nullptr,         G::output,      "Pegel",       "Lautstärke des Pads", nullptr },
    { P::pan,         "pan",         "Panorama",          -1,     1,     0.001f,  0,      U::pan,       nullptr,         G::output,      "Panorama",    "Links oder rechts im Stereobild", nullptr },
    { P::velocity,    "velocity",    "Anschlag",          0,      1,     0.001f,  0,      U::percent,   nullptr,         G::output,      "Anschlag",    "Wie stark die Anschlagstärke die Lautstärke ändert", nullptr },
    { P::room,        "room",        "Raum",              0,      1,     0.001f,  0,      U::percent,   nullptr,         G::output,      "Raum",        "Wie viel dieses Pad in den gemeinsamen Raum schickt", nullptr },
    { P::velPitch,    "velPitch",    "Anschlag → Tonhöhe", -24,   24,    0.01f,   0,      U::semitones,     nullptr,     G::velocityResponse, "Tonhöhe",  "Um wie viele Halbtöne ein leiser Schlag tiefer klingt (nach links: höher). Voller Anschlag klingt wie eingestellt.", nullptr },
    { P::velDecay,    "velDecay",    "Anschlag → Abfall",  -1,    1,     0.001f,  0,      U::signedPercent, nullptr,     G::velocityResponse, "Abfall",   "Wie viel kürzer ein leiser Schlag ausklingt, bis zur Hälfte (nach links: länger)", nullptr },
    { P::velCutoff,   "velCutoff",   "Anschlag → Filter",  -4,    4,     0.01f,   0,      U::octaveShift,   nullptr,     G::velocityResponse, "Filter",   "Um wie viele Oktaven das Filter bei einem leisen Schlag enger ist (nach links: weiter)", nullptr },
    { P::velNoise,    "velNoise",    "Anschlag → Geräusch", -1,   1,     0.001f,  0,      U::signedPercent, nullptr,     G::velocityResponse, "Geräusch", "Wie viel weniger Geräusch und Klick ein leiser Schlag hat (nach links: mehr)", nullptr },
    { P::varPitch,    "varPitch",    "Variation Tonhöhe",  0,     100,   0.1f,    0,      U::cents,         nullptr,     G::variation,        "Tonhöhe",  "Jeder Schlag weicht zufällig um bis zu so viele Cent vom Grundton ab – bei denselben Noten immer gleich", nullptr },
    { P::varDecay,    "varDecay",    "Variation Abfall",   0,     0.5f,  0.001f,  0,      U::percent,       nullptr,     G::variation,        "Abfall",   "Jeder Schlag klingt zufällig um bis zu so viel länger oder kürzer aus", nullptr },
    { P::varLevel,    "varLevel",    "Variation Pegel",    0,     6,     0.1f,    0,      U::decibels,      nullptr,     G::variation,        "Pegel",    "Jeder Schlag ist zufällig um bis zu so viel lauter oder leiser", nullptr },
    { P::varCutoff,   "varCutoff",   "Variation Filter",   0,     1,     0.01f,   0,      U::octaveSpread,  nullptr,     G::variation,        "Filter",   "Jeder Schlag öffnet oder schließt das Filter zufällig um bis zu so viele Oktaven", nullptr },
};
// clang-format on

int choiceCode(float raw, int count)
{
    // Rounds to the nearest whole number, with halves going away from zero: 1.4 gives 1, and 2.5
    // gives 3. The count must be at least 1, or the upper limit below would be negative.
    const float rounded = std::round(raw);
    // Compares as float before any cast, because converting a float beyond the range of int is
    // undefined. With four options, 3.2, 1e30 and infinity all end here as 3.
    if (rounded >= static_cast<float>(count - 1))
        return count - 1;
    // Negative numbers give 0. So does NaN, as it fails both comparisons and never reaches the
    // cast; callers may therefore pass any float and still get a valid code.
    return rounded > 0.0f ? static_cast<int>(rounded) : 0;
}
} // namespace drum
