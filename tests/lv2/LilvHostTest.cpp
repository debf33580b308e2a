// The built LV2 bundle in a host of our own on liblilv: found by its URI, its parameters
// reported, its pads sounding from their General MIDI notes, and its state carried over.
#include "LilvHost.h"

#include "kit/FactoryKits.h"
#include "kit/PadCatalogue.h"
#include "kit/PadParamTable.h"
#include "model/ParameterIds.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace
{
const std::string kUri = TUMBALO_LV2_URI;
// Indexed by pad, so entry 2 is 38, the snare. Being literals, they do not follow the pad table if
// a note there is changed.
const int kPadNotes[] = { 36, 37, 38, 39, 40, 41, 42, 45, 46, 48, 49, 56 };

LilvHost::Instance::Event noteOn(int frame, int note, int velocity = 127)
{
    // 0x99 is a note-on for MIDI channel 10, the General MIDI drum channel, as the low four bits
    // count channels from 0. The empty URI marks the event as MIDI and leaves the value unused.
    return { frame, { 0x99, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity) }, {}, 0.0f };
}

LilvHost::Instance::Event parameter(const std::string& id, float value, const std::string& pluginUri = kUri)
{
    // Takes effect at frame 0 and carries no MIDI bytes. The address is the plug-in's URI, a colon
    // and the id, so tests of the multi-output edition have to pass that edition's URI.
    return { 0, {}, pluginUri + ":" + id, value };
}

float peak(const std::vector<float>& samples)
{
    // The largest magnitude of either sign; an empty buffer gives 0.
    float p = 0.0f;
    for (float v : samples)
        p = std::max(p, std::fabs(v));
    return p;
}

// Renders `blocks` blocks, the events going into the first; returns the left channel.
std::vector<float> render(LilvHost::Instance& instance, const std::vector<LilvHost::Instance::Event>& events,
                          int blocks)
{
    std::vector<float> left;
    for (int b = 0; b < blocks; ++b)
    {
        // Later blocks get an empty list, or the note would be struck again at the start of each.
        // The result is blocks times kMaxBlock samples long.
        const auto out = instance.run(b == 0 ? events : std::vector<LilvHost::Instance::Event> {}, LilvHost::kMaxBlock);
        left.insert(left.end(), out.first.begin(), out.first.end());
    }
    return left;
}
// One row per parameter: its URI, the value a fresh plug-in holds and, for a choice, the labels
// of its codes in order. Built from the sound engine's own tables, not from the bundle.
struct ParameterRow
{
    std::string uri;
    float value;
    std::vector<std::string> choices;
};

// Three parameters of the whole plug-in come first, then the rows of each pad: 3 + 12 · 36 = 435.
// Only the pads' values depend on the kit.
std::vector<ParameterRow> parameterTable(int kit = 0)
{
    std::vector<std::string> pads;
    for (const auto& pad : drum::kPads)
        pads.push_back(pad.name);
    std::vector<ParameterRow> rows = { { kUri + ":" + ids::selectedPad, 0.0f, pads },
                                       { kUri + ":" + ids::roomSize, 0.45f, {} },
                                       { kUri + ":" + ids::gain, 0.0f, {} } };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        for (const auto& info : drum::kPadParamTable)
        {
            // Pads are counted from 1 in the ids, so index 0 gives p1_pitch and index 11
            // p12_pitch.
            ParameterRow row { kUri + ":p" + std::to_string(pad + 1) + "_" + info.id,
                               drum::fieldValue(drum::factoryPad(kit, pad), info.param),
                               {} };
            if (info.choices != nullptr)
                row.choices.assign(info.choices->names, info.choices->names + info.choices->count);
            rows.push_back(row);
        }
    return rows;
}

// Every announced value against the rows of a factory kit, with `changed` overriding theirs.
void expectAnnounced(const LilvHost::Instance& instance, const std::map<std::string, float>& changed = {}, int kit = 0)
{
    const auto& announced = instance.announced();
    const auto rows = parameterTable(kit);
    // Equal sizes, together with a hit for each row below, rule out an announced parameter the
    // table does not know.
    EXPECT_EQ(announced.size(), rows.size());
    for (const auto& row : rows)
    {
        const auto it = announced.find(row.uri);
        ASSERT_NE(it, announced.end()) << row.uri << " not announced";
        const auto expected = changed.count(row.uri) ? changed.at(row.uri) : row.value;
        // The tolerance is relative above 1 and absolute below: a cutoff of 12000 may be off by
        // 1.2, a decay of 0.3 by 0.0001.
        EXPECT_NEAR(it->second, expected, 1.0e-4f * std::max(1.0f, std::fabs(expected))) << row.uri;
    }
}
} // namespace

class LilvHostTest : public testing::Test
{
protected:
    // Must stay above plugin, as members are initialised in declaration order and the search needs
    // a loaded host. GoogleTest builds a new fixture for each test, so no two tests share a lilv
    // world.
    LilvHost host { TUMBALO_LV2_DIR };
    // Null when the bundle lacks the URI, which is why the tests assert it before use. The host
    // owns the plug-in description, so it is not freed here.
    const LilvPlugin* plugin = host.find(kUri);
};

TEST_F(LilvHostTest, FindsThePluginAndItsParameters)
{
    ASSERT_NE(plugin, nullptr) << "no plug-in " << kUri << " in " << TUMBALO_LV2_DIR;
    // lilv hands over this node, so it has to be freed once its text has been compared.
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "Tumbalo Oase");
    lilv_node_free(name);
    // 3 parameters of the whole plug-in and 36 for each of the 12 pads.
    EXPECT_EQ(host.countParameters(plugin), 435u);
}

TEST_F(LilvHostTest, EveryPadSoundsFromItsGeneralMidiNote)
{
    ASSERT_NE(plugin, nullptr);
    for (int note : kPadNotes)
    {
        // A new instance for each note, so the tail of the previous pad cannot pass for this one's
        // sound.
        LilvHost::Instance instance(host, plugin);
        const auto out = instance.run({ noteOn(100, note) }, LilvHost::kMaxBlock);
        // The strike is at frame 100, so the sample before it must be exactly 0; a plug-in that
        // played events from the start of the block would fail.
        EXPECT_EQ(out.first[99], 0.0f) << "note " << note;
        EXPECT_GT(peak(out.first) + peak(out.second), 0.01f) << "note " << note;
    }
}

TEST_F(LilvHostTest, NotesWithoutAPadStaySilent)
{
    ASSERT_NE(plugin, nullptr);
    for (int note : { 54, 58, 97 })
    {
        LilvHost::Instance instance(host, plugin);
        // Exact silence over eight blocks, so a faint or late sound fails too.
        EXPECT_EQ(peak(render(instance, { noteOn(0, note) }, 8)), 0.0f) << "note " << note;
    }
}

TEST_F(LilvHostTest, SavedStateRestoredIntoAFreshInstanceSoundsTheSame)
{
    ASSERT_NE(plugin, nullptr);
    // The edits go to pad 3, the snare, because note 38 is what gets struck below; edits to
    // another pad would not be heard.
    const std::vector<LilvHost::Instance::Event> edits = { parameter("p3_pitch", 320.0f),
                                                           parameter("p3_cutoff", 1500.0f), parameter("p3_noise", 0.2f),
                                                           parameter("gain", -3.0f) };
    // The edited instance's state, through lilv's Turtle serialisation.
    std::string saved;
    {
        LilvHost::Instance edited(host, plugin);
        // Parameter events are delivered by run(), so a block has to pass before the state is
        // saved.
        edited.run(edits, LilvHost::kMaxBlock);
        // The null arguments are the four directories for files and the callback for port values
        // with its data. What is saved is therefore only what the plug-in itself stores.
        LilvState* state = lilv_state_new_from_instance(plugin, edited.lilv(), host.uridMap(), nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr,
                                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
        ASSERT_NE(state, nullptr);
        char* text = lilv_state_to_string(host.world(), host.uridMap(), host.uridUnmap(), state,
                                          "urn:tumbalo:test-state", nullptr);
        ASSERT_NE(text, nullptr);
        // Copied before lilv's text is freed. Only this string leaves the block, so the restored
        // instance cannot lean on the edited one, which is gone by then.
        saved = text;
        lilv_free(text);
        lilv_state_free(state);
    }

    LilvHost::Instance restored(host, plugin);
    LilvState* state = lilv_state_new_from_string(host.world(), host.uridMap(), saved.c_str());
    ASSERT_NE(state, nullptr);
    lilv_state_restore(state, restored.lilv(), nullptr, nullptr, 0, host.features());
    lilv_state_free(state);

    // One instance gets the edits as events, one the state and one nothing. Each runs a single
    // block before the strike, so all three reach the note with the same number of samples behind
    // them, which the exact comparison below needs.
    LilvHost::Instance editedByHand(host, plugin);
    LilvHost::Instance untouched(host, plugin);
    editedByHand.run(edits, LilvHost::kMaxBlock);
    restored.run({}, LilvHost::kMaxBlock);
    untouched.run({}, LilvHost::kMaxBlock);

    const auto fromState = render(restored, { noteOn(10, 38) }, 6);
    const auto expected = render(editedByHand, { noteOn(10, 38) }, 6);
    const auto defaults = render(untouched, { noteOn(10, 38) }, 6);
    // Guards against two silent renders passing as equal.
    EXPECT_GT(peak(expected), 0.01f);
    EXPECT_EQ(fromState, expected);
    EXPECT_NE(fromState, defaults) << "the edits must change the sound, or the test shows nothing";
}

namespace
{
// The bass drum pad (note 36) as a plain sine: no sweep, noise, click, drive or room, the filter wide
// open, a long decay; plus the strike settings given.
std::vector<LilvHost::Instance::Event> plainSinePad(std::vector<std::pair<std::string, float>> strike,
                                                    float decay = 5.0f)
{
    // All events sit at frame 0 and are sent in list order, so a later one for the same id has the
    // last word. The strike settings therefore come second, and the saw in the velocity test
    // appends its own wave, pitch and cutoff after these.
    std::vector<LilvHost::Instance::Event> events;
    const std::pair<std::string, float> sound[] = {
        { "wave1", 0.0f },     { "pitch", 200.0f }, { "pitchEnv", 0.0f }, { "oscLevel", 1.0f }, { "mix", 0.0f },
        { "fm", 0.0f },        { "ring", 0.0f },    { "noise", 0.0f },    { "click", 0.0f },    { "cutoff", 20000.0f },
        { "filterEnv", 0.0f }, { "drive", 0.0f },   { "room", 0.0f },     { "attack", 0.0f },   { "decay", decay },
    };
    for (const auto& [id, value] : sound)
        events.push_back(parameter("p1_" + id, value));
    for (const auto& [id, value] : strike)
        events.push_back(parameter("p1_" + id, value));
    return events;
}

// Frequency from the rising zero crossings in [begin, end), each placed by linear interpolation.
double frequencyOf(const std::vector<float>& s, std::size_t begin, std::size_t end)
{
    // A negative position means that no crossing has been found yet, since real ones are never
    // below 0.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            // The straight line between the two samples gives the fraction: from -0.25 to 0.75 it
            // is -0.25 / -1 = 0.25, a quarter of a sample after i - 1. The test above makes the
            // divisor negative, so it cannot be 0.
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    // n crossings enclose n - 1 periods: 101 of them spread over 24000 samples at a rate of 48000
    // mean 100 · 48000 / 24000 = 200 Hz. Fewer than two give 0, as there is no period to measure.
    return crossings > 1 ? (crossings - 1) * LilvHost::kSampleRate / (last - first) : 0.0;
}

// The note's first second, after the settings went in a block of their own.
std::vector<float> strike(LilvHost& host, const LilvPlugin* plugin, const std::vector<LilvHost::Instance::Event>& pad,
                          int velocity)
{
    // A new instance for each strike leaves no tail from an earlier one and starts any variation
    // from the same point.
    LilvHost::Instance instance(host, plugin);
    instance.run(pad, LilvHost::kMaxBlock);
    return render(instance, { noteOn(0, 36, velocity) }, 94);
}

// Brightness: the power-weighted mean frequency of the harmonics of 100 Hz up to 10 kHz.
double centroid(const std::vector<float>& s)
{
    // A Goertzel filter measures one harmonic at a time, and the sums then give the mean: equal
    // power at 100 and 300 Hz alone would yield 200 Hz. The overall level cancels out, so a softer
    // strike of the same spectrum has the same centroid.
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k <= 100; ++k)
    {
        const double hz = 100.0 * k, w = 2.0 * std::cos(2.0 * M_PI * hz / LilvHost::kSampleRate);
        double a = 0.0, b = 0.0;
        // The length is fixed, so the caller must pass at least 12000 samples. a and b hold the
        // filter's last two outputs, a the newer.
        for (std::size_t i = 0; i < 12000; ++i)
        {
            const double c = s[i] + w * a - b;
            b = a;
            a = c;
        }
        // The squared magnitude at this frequency, taken from the last two outputs without working
        // out the phase.
        const double power = a * a + b * b - w * a * b;
        weighted += hz * power;
        total += power;
    }
    // A silent input divides 0 by 0, and the NaN makes the comparisons in the tests fail.
    return weighted / total;
}
} // namespace

// The strike settings through the host: velocity bends the pitch and the filter as their formulas
// say, and the variations spread the pitch within their range, the same way in every render.
TEST_F(LilvHostTest, VelocityBendsPitchAndFilterAsTheFormulasSay)
{
    ASSERT_NE(plugin, nullptr);
    // At velocity 127 the bend is 0 and the pad stays at 200 Hz. At 64 it is 12 · (1 - 64/127) =
    // 5.95 semitones down, a ratio of 0.709, or about 141.8 Hz.
    const auto bent = plainSinePad({ { "velPitch", 12.0f } });
    const double hard = frequencyOf(strike(host, plugin, bent, 127), 0, 24000);
    const double soft = frequencyOf(strike(host, plugin, bent, 64), 0, 24000);
    EXPECT_NEAR(hard, 200.0, 0.02);
    // The tolerance is a thousandth of the measured ratio, less than 2 cents.
    EXPECT_NEAR(soft / hard, std::exp2(-12.0 * (1.0 - 64.0 / 127.0) / 12.0), 0.001 * soft / hard);

    // A saw through a low-pass at 2 kHz: at velocity 64, velCutoff 2 sounds as the same saw through
    // 2000 · 2^(-2 · (1 - 64/127)) Hz, the cutoff on the knob's grid of 1 Hz.
    const auto saw = [](float cutoff, float velCutoff) {
        auto events = plainSinePad({ { "velCutoff", velCutoff } });
        for (const auto& [id, value] : { std::pair<std::string, float> { "wave1", 2.0f },
                                         { "pitch", 100.0f },
                                         { "cutoff", cutoff },
                                         { "resonance", 0.0f } })
            events.push_back(parameter("p1_" + id, value));
        return events;
    };
    // 2000 · 2^-0.992 is 1005.47, which rounds to 1005 Hz.
    const double lowered = std::round(2000.0 * std::exp2(-2.0 * (1.0 - 64.0 / 127.0)));
    const double bySetting = centroid(strike(host, plugin, saw(2000.0f, 2.0f), 64));
    const double byKnob = centroid(strike(host, plugin, saw(static_cast<float>(lowered), 0.0f), 64));
    // The reference without any lowering. All three renders use velocity 64, so what velocity does
    // to the pad otherwise is the same in each and only the cutoff differs.
    const double open = centroid(strike(host, plugin, saw(2000.0f, 0.0f), 64));
    EXPECT_NEAR(bySetting / byKnob, 1.0, 0.005);
    EXPECT_LT(bySetting, 0.85 * open) << "the soft strike must be darker";
    // At 127 the exponent is 0 and the factor exactly 1, so the samples can be compared without a
    // tolerance.
    EXPECT_EQ(strike(host, plugin, saw(2000.0f, 2.0f), 127), strike(host, plugin, saw(2000.0f, 0.0f), 127))
        << "at full velocity the setting changes nothing";
}

TEST_F(LilvHostTest, VariationSpreadsTwentyStrikesWithinItsRangeTheSameWayEachTime)
{
    ASSERT_NE(plugin, nullptr);
    constexpr int kStrikes = 20, kBlocksApart = 30; // 0.32 s, after a decay of 0.2 s
    const auto play = [&] {
        // One instance plays all twenty strikes, so the variation moves on from one to the next; a
        // new instance for each would repeat the first deviation twenty times.
        LilvHost::Instance instance(host, plugin);
        instance.run(plainSinePad({ { "varPitch", 50.0f } }, 0.2f), LilvHost::kMaxBlock);
        std::vector<float> out;
        for (int n = 0; n < kStrikes; ++n)
        {
            // Each strike falls on the first frame of its own stretch of 30 blocks, so strike n
            // begins at sample n · apart of the joined render.
            const auto hit = render(instance, { noteOn(0, 36, 100) }, kBlocksApart);
            out.insert(out.end(), hit.begin(), hit.end());
        }
        return out;
    };
    const auto first = play();
    // Sample for sample over all twenty strikes, so the variation has to follow a fixed sequence
    // from a fresh instance on.
    EXPECT_EQ(first, play()) << "two renders of the same notes must be identical";

    double lowest = 1e9, highest = -1e9;
    const std::size_t apart = kBlocksApart * LilvHost::kMaxBlock;
    for (int n = 0; n < kStrikes; ++n)
    {
        // The deviation from 200 Hz in cents: 205.86 Hz is +50. If no pitch can be measured the
        // frequency is 0, the logarithm minus infinity, and the range check below fails.
        const double cents = 1200.0 * std::log2(frequencyOf(first, n * apart, n * apart + 7200) / 200.0);
        // The extra 0.05 cents leave room for the error of the measurement.
        EXPECT_LE(std::fabs(cents), 50.05) << "strike " << n;
        lowest = std::min(lowest, cents);
        highest = std::max(highest, cents);
    }
    // The full range is 100 cents wide, so the strikes have to cover more than a quarter of it; a
    // constant offset inside the range would not pass.
    EXPECT_GT(highest - lowest, 25.0) << "twenty strikes must spread over much of +-50 cents";
}

TEST_F(LilvHostTest, ChoiceScalePointsCarryTheCodesTheParameterTakes)
{
    ASSERT_NE(plugin, nullptr);
    LilvWorld* world = host.world();
    // The scale points are looked up directly in lilv's world, so their description has to be
    // loaded before the searches below. A negative result means failure.
    ASSERT_GE(lilv_world_load_resource(world, lilv_plugin_get_uri(plugin)), 0); // the bundle's dsp.ttl
    LilvNode* scalePoint = lilv_new_uri(world, LV2_CORE__scalePoint);
    LilvNode* value = lilv_new_uri(world, LILV_NS_RDF "value");
    LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");
    LilvNode* minimum = lilv_new_uri(world, LV2_CORE__minimum);
    LilvNode* maximum = lilv_new_uri(world, LV2_CORE__maximum);
    int choiceParameters = 0;
    for (const auto& row : parameterTable())
    {
        // Inside this loop the node hides the helper function of the same name.
        LilvNode* parameter = lilv_new_uri(world, row.uri.c_str());
        LilvNodes* points = lilv_world_find_nodes(world, parameter, scalePoint, nullptr);
        // Scale points come in no fixed order, so they are sorted by value here. Two points with
        // the same value would share an entry and leave the map too small for the size check.
        std::map<float, std::string> labelOf;
        LILV_FOREACH(nodes, i, points)
        {
            const LilvNode* point = lilv_nodes_get(points, i);
            // lilv_world_get returns a new node that has to be freed, whereas the point itself is
            // borrowed from the collection and goes with it.
            LilvNode* pointValue = lilv_world_get(world, point, value, nullptr);
            LilvNode* pointLabel = lilv_world_get(world, point, label, nullptr);
            ASSERT_TRUE(pointValue != nullptr && pointLabel != nullptr) << row.uri;
            labelOf[lilv_node_as_float(pointValue)] = lilv_node_as_string(pointLabel);
            lilv_node_free(pointValue);
            lilv_node_free(pointLabel);
        }
        lilv_nodes_free(points);

        // A choice: one point per code, the code as its value and the choice's name as its label,
        // within the parameter's range; anything else has none.
        ASSERT_EQ(labelOf.size(), row.choices.size()) << row.uri;
        if (!row.choices.empty())
        {
            ++choiceParameters;
            LilvNode* low = lilv_world_get(world, parameter, minimum, nullptr);
            LilvNode* high = lilv_world_get(world, parameter, maximum, nullptr);
            ASSERT_TRUE(low != nullptr && high != nullptr) << row.uri;
            EXPECT_EQ(lilv_node_as_float(low), 0.0f) << row.uri;
            // The highest code is one less than the number of choices: 11 for the twelve pads of
            // the pad selection.
            EXPECT_EQ(lilv_node_as_float(high), static_cast<float>(row.choices.size() - 1)) << row.uri;
            lilv_node_free(low);
            lilv_node_free(high);
            for (std::size_t code = 0; code < row.choices.size(); ++code)
                EXPECT_EQ(labelOf[static_cast<float>(code)], row.choices[code]) << row.uri << " code " << code;
        }
        lilv_node_free(parameter);
    }
    // The pad selection and five choices in each of the 12 pads: 1 + 12 · 5.
    EXPECT_EQ(choiceParameters, 61);
    for (LilvNode* node : { scalePoint, value, label, minimum, maximum })
        lilv_node_free(node);
}

TEST_F(LilvHostTest, AnnouncesEveryValueWhenInstantiatedAndAfterARestore)
{
    ASSERT_NE(plugin, nullptr);
    LilvHost::Instance fresh(host, plugin);
    // Values are reported from run(), so nothing can be checked before a first block.
    fresh.run({}, LilvHost::kMaxBlock);
    expectAnnounced(fresh);
    // A second block with no change in between: the collected announcements must now be empty, so
    // they stand for the latest run alone.
    fresh.run({}, LilvHost::kMaxBlock);
    EXPECT_TRUE(fresh.announced().empty()) << "told once, not on every block";

    // A state with edits, restored into another instance that has run already.
    const std::map<std::string, float> edits = {
        { kUri + ":p1_pitch", 61.5f }, { kUri + ":p7_wave1", 2.0f }, { kUri + ":pad", 4.0f }, { kUri + ":gain", -6.0f }
    };
    std::vector<LilvHost::Instance::Event> events;
    // The same map feeds the events and later overrides the factory values, so what is sent and
    // what is expected cannot drift apart.
    for (const auto& [uri, v] : edits)
        events.push_back({ 0, {}, uri, v });
    LilvHost::Instance edited(host, plugin);
    edited.run(events, LilvHost::kMaxBlock);
    LilvState* state = lilv_state_new_from_instance(plugin, edited.lilv(), host.uridMap(), nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, LV2_STATE_IS_POD, host.features());
    ASSERT_NE(state, nullptr);
    // fresh has already reported its factory values, so the announcement checked below can only
    // come from the restore.
    lilv_state_restore(state, fresh.lilv(), nullptr, nullptr, 0, host.features());
    lilv_state_free(state);
    fresh.run({}, LilvHost::kMaxBlock);
    // The full set is expected again, all 435 values with the four edits among them, not just
    // those that changed.
    expectAnnounced(fresh, edits);
}

TEST_F(LilvHostTest, FactoryKitPresetsRestoredByTheirUris)
{
    ASSERT_NE(plugin, nullptr);
    // Starts at 1 because a new instance already holds kit 0, so restoring that one would show no
    // difference.
    for (int kit = 1; kit < drum::kNumKits; ++kit)
    {
        SCOPED_TRACE("kit " + std::to_string(kit));
        LilvHost::Instance instance(host, plugin);
        // Uses up the announcement made at the start, leaving the next block to report what the
        // preset set.
        instance.run({}, LilvHost::kMaxBlock);
        // Preset URIs count from 1, so kit 1 is preset2.
        instance.restorePreset(kUri + ":preset" + std::to_string(kit + 1));
        instance.run({}, LilvHost::kMaxBlock);
        expectAnnounced(instance, {}, kit);
    }
    LilvHost::Instance instance(host, plugin);
    // An unknown preset has to be reported as an error, not passed over with the old values kept.
    EXPECT_THROW(instance.restorePreset(kUri + ":preset99"), std::runtime_error);
}

// A bundle whose plug-in requires a feature no host has: the host names it and loads nothing.
TEST(LilvHostFeatures, AMissingRequiredFeatureIsNamed)
{
    const auto dir = std::filesystem::path(testing::TempDir()) / "lilv-host-features";
    std::filesystem::create_directories(dir / "needs.lv2");
    // The temporary stream is closed at the end of the statement, so the manifest is complete on
    // disk before the host below reads the directory.
    std::ofstream(dir / "needs.lv2" / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "<urn:tumbalo:test:needs> a lv2:Plugin ; lv2:binary <absent.so> ;\n"
           "    lv2:requiredFeature <urn:tumbalo:test:unheard-of> , <http://lv2plug.in/ns/ext/urid#map> .\n";
    LilvHost host(dir.string());
    const LilvPlugin* plugin = host.find("urn:tumbalo:test:needs");
    ASSERT_NE(plugin, nullptr);
    try
    {
        // The binary named in the manifest does not exist either, so an exception alone proves
        // little; the checks on the message show that the feature was the reason.
        LilvHost::Instance instance(host, plugin);
        ADD_FAILURE() << "instantiated without the feature";
    }
    catch (const std::runtime_error& e)
    {
        const std::string message = e.what();
        EXPECT_NE(message.find("urn:tumbalo:test:unheard-of"), std::string::npos) << message;
        // The manifest requires two features and the host offers this one; a message that simply
        // listed all required features would fail.
        EXPECT_EQ(message.find("urid#map"), std::string::npos) << "offered, so not missing: " << message;
    }
    std::filesystem::remove_all(dir);
}

// The multi-output edition's bundle: the same parameters, and twelve named pairs that each pad
// plays on once a state puts it there.
class LilvMultiOutputTest : public testing::Test
{
protected:
    // Restores a state as the multi-output edition saved it before pads could play on the main
    // output, when each had its own pair: the same block the stereo edition saves, so taken from
    // a stereo instance, under this plug-in's URI.
    void restoreStateWithOwnPairs(LilvHost::Instance& instance)
    {
        // A second host with a world and URID map of its own. It lives only in this function, and
        // its instance, declared later, is destroyed before it.
        LilvHost stereoHost { TUMBALO_LV2_DIR };
        const LilvPlugin* stereo = stereoHost.find(kUri);
        ASSERT_NE(stereo, nullptr);
        LilvHost::Instance source(stereoHost, stereo);
        // The source has had no events and no block, so the state holds the values of a new
        // instance.
        LilvState* saved = lilv_state_new_from_instance(stereo, source.lilv(), stereoHost.uridMap(), nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, LV2_STATE_IS_POD,
                                                        stereoHost.features());
        ASSERT_NE(saved, nullptr);
        char* text = lilv_state_to_string(stereoHost.world(), stereoHost.uridMap(), stereoHost.uridUnmap(), saved,
                                          "urn:tumbalo:older-multi-state", nullptr);
        lilv_state_free(saved);
        ASSERT_NE(text, nullptr);
        std::string turtle = text;
        lilv_free(text);
        // The plug-in's URI appears once as the plug-in itself and once as the start of the stored
        // key, and both have to change. The tail keeps the search from stopping at a longer URI
        // that merely begins the same way.
        for (const std::string tail : { ">", ":StateString>" })
        {
            const auto at = turtle.find("<" + kUri + tail);
            ASSERT_NE(at, std::string::npos) << tail << " in " << turtle;
            // Replaces the opening bracket and the URI, hence size + 1, and leaves the tail in
            // place.
            turtle.replace(at, kUri.size() + 1, "<" + uri);
        }

        // Parsed again with this host's map: URIDs are numbers private to the map that gave them
        // out, so the state crosses between the hosts as text.
        LilvState* state = lilv_state_new_from_string(host.world(), host.uridMap(), turtle.c_str());
        ASSERT_NE(state, nullptr);
        lilv_state_restore(state, instance.lilv(), nullptr, nullptr, 0, host.features());
        lilv_state_free(state);
    }

    // uri, host and plugin must keep this order, as the search in the last initialiser uses the
    // first two.
    const std::string uri = TUMBALO_LV2_MULTI_URI;
    LilvHost host { TUMBALO_LV2_MULTI_DIR };
    const LilvPlugin* plugin = host.find(uri);
};

TEST_F(LilvMultiOutputTest, TwelveNamedStereoPairsBesideTheMainOne)
{
    ASSERT_NE(plugin, nullptr) << "no plug-in " << uri << " in " << TUMBALO_LV2_MULTI_DIR;
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "Tumbalo Oase Multi");
    lilv_node_free(name);
    EXPECT_EQ(host.countParameters(plugin), 435u);

    // The order is part of the check: the main pair, then the pads in table order, left before
    // right, 2 + 2 · 12 = 26 names.
    std::vector<std::string> expected = { "Output L", "Output R" };
    for (const auto& pad : drum::kPads)
        for (const char* side : { " L", " R" })
            expected.push_back(std::string(pad.name) + side);
    LilvNode* audio = lilv_new_uri(host.world(), LV2_CORE__AudioPort);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        // Ports that are not audio are skipped, so their place among the indices does not matter.
        if (!lilv_port_is_a(plugin, port, audio))
            continue;
        LilvNode* portName = lilv_port_get_name(plugin, port);
        names.push_back(lilv_node_as_string(portName));
        lilv_node_free(portName);
    }
    lilv_node_free(audio);
    EXPECT_EQ(names, expected);
}

// A host that routes only the first pair to the track hears every pad from a new instance.
TEST_F(LilvMultiOutputTest, ANewInstancePlaysEveryPadOnTheMainPair)
{
    ASSERT_NE(plugin, nullptr);
    LilvHost::Instance instance(host, plugin);
    std::vector<LilvHost::Instance::Event> notes;
    // The strikes are 10 frames apart, the last at frame 110, so one block holds them all.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        notes.push_back(noteOn(10 * pad, kPadNotes[pad]));
    const auto out = instance.runAll(notes, LilvHost::kMaxBlock);
    ASSERT_EQ(out.size(), 26u);
    EXPECT_GT(peak(out[0]) + peak(out[1]), 0.1f);
    // Exactly 0 on the 24 pad outputs: a pad plays on the main pair instead of its own, not on
    // both.
    for (std::size_t port = 2; port < out.size(); ++port)
        EXPECT_EQ(peak(out[port]), 0.0f) << "port " << port;
}

TEST_F(LilvMultiOutputTest, EachPadSoundsOnItsOwnPairAndOnlyItsRoomOnTheMainOne)
{
    ASSERT_NE(plugin, nullptr);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        for (const float room : { 0.0f, 0.5f })
        {
            // Every other pad sends nothing into the room; this one `room`.
            LilvHost::Instance instance(host, plugin);
            // Comes before the room settings, because the state carries parameter values too and
            // would overwrite them.
            restoreStateWithOwnPairs(instance);
            std::vector<LilvHost::Instance::Event> events;
            for (int p = 0; p < drum::kNumPads; ++p)
                events.push_back(parameter("p" + std::to_string(p + 1) + "_room", p == pad ? room : 0.0f, uri));
            instance.run(events, LilvHost::kMaxBlock);

            // The peaks are gathered over eight blocks, so a room sound that arrives after the
            // first one still counts.
            std::vector<float> peaks(26, 0.0f);
            for (int block = 0; block < 8; ++block)
            {
                const auto out = instance.runAll(block == 0 ? std::vector { noteOn(10, kPadNotes[pad]) }
                                                            : std::vector<LilvHost::Instance::Event> {},
                                                 LilvHost::kMaxBlock);
                ASSERT_EQ(out.size(), peaks.size());
                for (std::size_t port = 0; port < out.size(); ++port)
                    peaks[port] = std::max(peaks[port], peak(out[port]));
            }
            const std::string what = std::string(drum::kPads[pad].name) + " with room " + std::to_string(room);
            // With some room the main pair only has to sound. The run with room 0 is the one that
            // shows the dry pad stays off it.
            if (room > 0.0f)
                EXPECT_GT(peaks[0] + peaks[1], 0.0f) << what << ": the room belongs on the main pair";
            else
                EXPECT_EQ(peaks[0] + peaks[1], 0.0f) << what << " on the main pair";
            for (int other = 0; other < drum::kNumPads; ++other)
            {
                // Ports 0 and 1 are the main pair, so pad 2, the snare, has ports 6 and 7.
                const float own = peaks[2 + 2 * other] + peaks[3 + 2 * other];
                if (other == pad)
                    EXPECT_GT(own, 0.001f) << what;
                else
                    EXPECT_EQ(own, 0.0f) << what << " on " << drum::kPads[other].name;
            }
        }
}

// Note names through Ardour's midnam extension, in both editions: asked of an instance as Ardour asks,
// and announced again from run() when the pad that chromatic notes play changes.
namespace
{
// The plug-in hands out a pointer to such a table and it is read through a cast, so the order and
// signatures of the three functions have to match its own exactly.
struct MidnamInterface
{
    char* (*midnam)(LV2_Handle instance);
    char* (*model)(LV2_Handle instance);
    void (*free)(char* text);
};
constexpr const char* kMidnamInterface = "http://ardour.org/lv2/midnam#interface";
constexpr const char* kMidnamUpdate = "http://ardour.org/lv2/midnam#update";

// A text the plug-in made, copied and handed back to it.
std::string taken(const MidnamInterface& names, char* text)
{
    // Copied before the text goes back. It has to be released by the plug-in's own function, since
    // the plug-in allocated it; a null text reads as empty.
    std::string copy = text != nullptr ? text : "";
    names.free(text);
    return copy;
}

std::string noteEntry(int note, const std::string& name)
{
    // Searched for as exact text, so the order of the attributes and the spacing in the plug-in's
    // document count. The name goes in unescaped.
    return "<Note Number=\"" + std::to_string(note) + "\" Name=\"" + name + "\"/>";
}

class LilvNoteNamesTest : public testing::TestWithParam<std::pair<const char*, const char*>>
{
protected:
    // The parameter holds the bundle directory first and the plug-in's URI second; host and plugin
    // are then initialised from them in this order.
    const std::string uri = GetParam().second;
    LilvHost host { GetParam().first };
    const LilvPlugin* plugin = host.find(uri);

    // The table belongs to the plug-in's library, so the reference is good only while an instance
    // keeps that library loaded.
    const MidnamInterface& namesOf(const LilvHost::Instance& instance)
    {
        const void* data = lilv_instance_get_extension_data(instance.lilv(), kMidnamInterface);
        // An exception, because GoogleTest's ASSERT macros work only in functions that return
        // void.
        if (data == nullptr)
            throw std::runtime_error(uri + " has no midnam interface");
        return *static_cast<const MidnamInterface*>(data);
    }
};
} // namespace

// Runs each test of the suite twice, once for the stereo and once for the multi-output bundle.
INSTANTIATE_TEST_SUITE_P(Editions, LilvNoteNamesTest,
                         testing::Values(std::pair { TUMBALO_LV2_DIR, TUMBALO_LV2_URI },
                                         std::pair { TUMBALO_LV2_MULTI_DIR, TUMBALO_LV2_MULTI_URI }));

TEST_P(LilvNoteNamesTest, TheBundleDeclaresTheExtensionAndTheUpdateFeature)
{
    ASSERT_NE(plugin, nullptr) << uri;
    LilvNode* interface = lilv_new_uri(host.world(), kMidnamInterface);
    // This reads the bundle's description only; that the library really delivers the interface is
    // shown by namesOf in the tests below.
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, interface));
    lilv_node_free(interface);

    LilvNode* update = lilv_new_uri(host.world(), kMidnamUpdate);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    EXPECT_TRUE(lilv_nodes_contains(optional, update));
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    // Optional but not required, so a host that does not offer the feature can still load the
    // plug-in.
    EXPECT_FALSE(lilv_nodes_contains(required, update));
    lilv_nodes_free(required);
    lilv_nodes_free(optional);
    lilv_node_free(update);
}

TEST_P(LilvNoteNamesTest, EachInstanceNamesItsPadsUnderAModelOfItsOwn)
{
    ASSERT_NE(plugin, nullptr) << uri;
    LilvHost::Instance first(host, plugin), second(host, plugin);
    // One table serves both instances, since each call says by its handle which instance is meant.
    const auto& names = namesOf(first);
    const auto firstModel = taken(names, names.model(lilv_instance_get_handle(first.lilv())));
    const auto secondModel = taken(names, names.model(lilv_instance_get_handle(second.lilv())));
    EXPECT_FALSE(firstModel.empty());
    // Two instances in one session need different models, or a host could not tell their note
    // names apart.
    EXPECT_NE(firstModel, secondModel);

    const auto document = taken(names, names.midnam(lilv_instance_get_handle(first.lilv())));
    // The document has to carry the very name that model() returned, as that links the two.
    EXPECT_NE(document.find("<Model>" + firstModel + "</Model>"), std::string::npos) << document;
    for (const auto& pad : drum::kPads)
        EXPECT_NE(document.find(noteEntry(pad.note, pad.name)), std::string::npos) << pad.name;
    // A fresh instance has the first pad selected; C4 is its own pitch.
    EXPECT_NE(document.find(noteEntry(72, drum::kPads[0].name)), std::string::npos);
    // 75 is three semitones above 72, hence the +3.
    EXPECT_NE(document.find(noteEntry(75, std::string(drum::kPads[0].name) + " +3 HT")), std::string::npos);
    for (int silent : { 34, 54, 58, 97 })
        EXPECT_EQ(document.find("Number=\"" + std::to_string(silent) + "\""), std::string::npos) << silent;
}

TEST_P(LilvNoteNamesTest, SelectingAnotherPadRenamesTheChromaticNotesAndTellsTheHostOnce)
{
    ASSERT_NE(plugin, nullptr) << uri;
    LilvHost::Instance instance(host, plugin);
    const auto& names = namesOf(instance);
    instance.run({}, LilvHost::kMaxBlock);
    // The first block must not count as a change, although the parameter values are announced in
    // it.
    EXPECT_EQ(instance.noteNameUpdates(), 0) << "nothing changed";

    // The selection is sent as the pad's index in a float, and the event has to carry the URI of
    // the edition under test.
    instance.run({ parameter(ids::selectedPad, static_cast<float>(drum::snare), uri) }, LilvHost::kMaxBlock);
    EXPECT_EQ(instance.noteNameUpdates(), 1);
    const auto document = taken(names, names.midnam(lilv_instance_get_handle(instance.lilv())));
    EXPECT_NE(document.find(noteEntry(75, "Snare +3 HT")), std::string::npos) << document;
    // The pads' own notes keep their names; only the chromatic ones follow the selection.
    EXPECT_NE(document.find(noteEntry(36, "Bassdrum")), std::string::npos);

    instance.run({ parameter(ids::selectedPad, static_cast<float>(drum::snare), uri) }, LilvHost::kMaxBlock);
    // One more empty block, so an update sent late would be counted too. The counter adds up over
    // all runs, which is why it must still be 1.
    instance.run({}, LilvHost::kMaxBlock);
    EXPECT_EQ(instance.noteNameUpdates(), 1) << "the same pad again is no change";
}
