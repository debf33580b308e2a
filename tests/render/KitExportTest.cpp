/*
 * Checks exported kits from three sides: the WAV files against strikes rendered here, the SFZ text
 * against the note map and pad settings, and both together against what the plug-in plays. The
 * helpers read the files back and render reference strikes. Two levels recur: a sample file is
 * kept at or below a ceiling of -0.3 dBFS, and what it was lowered by comes back through the
 * region's volume in the SFZ. Comparisons therefore scale the reference or the file first, or
 * start from a pad quiet enough to be stored as rendered.
 */
#include "SfzReader.h"

#include "dsp/Engine.h"
#include "dsp/OfflineStrike.h"
#include "dsp/OutputStage.h"
#include "kit/FactoryKits.h"
#include "model/MidiNoteMap.h"
#include "plugin/TumbaloProcessor.h"
#include "render/KitExport.h"
#include "render/OneShot.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

// The engine striking one pad once, its first strike, until the voice has ended.
Stereo engineStrike(const drum::PadParams& params, float sampleRate)
{
    // Very small values are flushed to zero during this loop. A decaying tail would otherwise hold
    // different samples at its end, and the result is compared exactly.
    const juce::ScopedNoDenormals noDenormals;
    drum::Engine engine;
    engine.prepare(sampleRate);
    engine.pads[drum::bassdrum] = params;
    engine.trigger(drum::bassdrum, 1.0f, 1.0f);
    Stereo out;
    // One sample per turn, so the loop stops right where the voice ends and the length can be
    // compared as well. In a fresh engine the first strike is in voice 0.
    while (engine.voices[0].active)
    {
        // The outputs are set to zero for each sample, and the room send is dropped, which leaves
        // the dry voice.
        float left = 0.0f, right = 0.0f, room = 0.0f;
        engine.render(&left, &right, &room, 1);
        out.left.push_back(left);
        out.right.push_back(right);
    }
    return out;
}

struct Wav
{
    double sampleRate = 0.0;
    int bits = 0;
    Stereo audio;
};

// Reads a whole file as floats. If it cannot be opened, the result keeps a rate of 0 and no
// samples, which the callers' checks on rate, length or peak then catch.
Wav readWav(const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    Wav wav;
    if (reader == nullptr)
        return wav;
    wav.sampleRate = reader->sampleRate;
    wav.bits = static_cast<int>(reader->bitsPerSample);
    const int length = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> buffer(2, length);
    reader->read(&buffer, 0, length, 0, true, true);
    wav.audio.left.assign(buffer.getReadPointer(0), buffer.getReadPointer(0) + length);
    wav.audio.right.assign(buffer.getReadPointer(1), buffer.getReadPointer(1) + length);
    return wav;
}

// Fills in the name and the pads; the kit's gain and room size keep the defaults of the type.
kitexport::Kit factoryKit(int kit)
{
    kitexport::Kit k;
    k.name = juce::String::fromUTF8(drum::kKitNames[kit]);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        k.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(kit, pad);
    return k;
}

// The regions the SFZ plays for one note.
std::vector<sfzreader::Opcodes> regionsOfNote(const sfzreader::File& sfz, int note)
{
    std::vector<sfzreader::Opcodes> regions;
    for (const auto& region : sfz.regions)
        if (region.count("key") && std::stoi(region.at("key")) == note)
            regions.push_back(region);
    return regions;
}

// The lowest MIDI note the note map sends to this pad, or -1 when none does. The pad's other notes
// are not looked at.
int firstNoteOf(int pad)
{
    for (int note = 0; note < 128; ++note)
        if (notemap::targetOf(note).pad == pad)
            return note;
    return -1;
}

// An opcode that is missing or not a number raises an exception, which fails the test.
int number(const sfzreader::Opcodes& region, const std::string& opcode) { return std::stoi(region.at(opcode)); }

// The larger of the two channels' peaks, as the export lowers both by one gain; 0 for empty audio.
float peakOf(const Stereo& audio)
{
    float peak = 0.0f;
    for (const auto* channel : { &audio.left, &audio.right })
        for (const float x : *channel)
            peak = std::max(peak, std::fabs(x));
    return peak;
}

// -0.3 dBFS, the most an exported sample may reach.
const float kCeiling = std::pow(10.0f, -0.3f / 20.0f);

// The region's own volume over the file's output level: the headroom it gives back, as a factor.
double givenBack(const sfzreader::Opcodes& region, float gainDecibels)
{
    const double output = 20.0 * std::log10(drum::outputstage::kHeadroom * drum::outputstage::gainFactor(gainDecibels));
    return std::pow(10.0, (std::stod(region.at("volume")) - output) / 20.0);
}

class KitExport : public testing::Test
{
protected:
    // Supplies a unique path that the tests use as a folder. It has to be declared before the
    // folder taken from it, and TearDown() removes the contents, which the temporary file's own
    // clean-up is not made for.
    juce::TemporaryFile scratch;
    juce::File folder = scratch.getFile();
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F(KitExport, PadFilesAreNumberedAfterThePads)
{
    EXPECT_EQ(kitexport::padFileName(drum::bassdrum), "01 Bassdrum.wav");
    EXPECT_EQ(kitexport::padFileName(drum::tomLow), "06 Tom tief.wav");
    EXPECT_EQ(kitexport::padFileName(drum::cowbell), "12 Kuhglocke.wav");
}

// Sample for sample where the strike stays below the ceiling; one gain lower where it does not.
TEST_F(KitExport, EachOneShotIsTheEnginesFirstStrikeSampleForSample)
{
    // Counts how often each branch below was taken, so the test cannot pass with one of them
    // unused.
    int lowered = 0, exact = 0;
    for (const int kit : { 0, 1, 3 })
    {
        const auto k = factoryKit(kit);
        // The kits go into the same folder one after the other and overwrite each other's pad
        // files, so the files are read before the next export.
        const auto result = kitexport::exportKit(folder, k, { 44100.0, wavoutput::Format::f32, false });
        ASSERT_TRUE(result.written) << result.problem;
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            SCOPED_TRACE("kit " + std::to_string(kit) + ", pad " + std::to_string(pad));
            const auto wav = readWav(folder.getChildFile(kitexport::padFileName(pad)));
            EXPECT_EQ(wav.sampleRate, 44100.0);
            auto expected = engineStrike(k.pads[static_cast<std::size_t>(pad)], 44100.0f);
            ASSERT_EQ(wav.audio.left.size(), expected.left.size());
            const float peak = peakOf(expected);
            if (peak > kCeiling)
            {
                // One gain for both channels, taken from the louder one, keeps the stereo balance.
                // The comparison below is exact, so the factor has to be formed here just as the
                // export forms it.
                for (auto* channel : { &expected.left, &expected.right })
                    for (float& x : *channel)
                        x *= kCeiling / peak;
                ++lowered;
                EXPECT_NEAR(peakOf(wav.audio), kCeiling, 1.0e-6f);
            }
            else
                ++exact;
            EXPECT_TRUE(wav.audio.left == expected.left && wav.audio.right == expected.right);
        }
    }
    EXPECT_GT(lowered, 0) << "the first kit's bass drum peaks above full scale";
    EXPECT_GT(exact, 0);
}

TEST_F(KitExport, WithTheRoomAndTheOutputStageAOneShotIsTheProcessorsStrike)
{
    TumbaloProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    // Taken from the processor and not from the factory table, so the one-shot starts from the
    // values the parameters really hold.
    const auto kit = kitexport::kitOf(processor);
    const auto oneShot = oneshot::render(kit.pads[drum::snare], { 48000.0, true, kit.roomSize });
    const auto dry = oneshot::render(kit.pads[drum::snare], { 48000.0, false, kit.roomSize });
    // More than 24000 samples longer is over half a second at 48 kHz.
    ASSERT_GT(oneShot.getNumSamples(), dry.getNumSamples() + 24000) << "the room rings on after the voice";

    // At 0 dB the processor's output is the soft clip of 0.6 x, x the voice plus its room.
    ASSERT_EQ(kit.gainDecibels, 0.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127)), 0);
    juce::AudioBuffer<float> block(2, 512);
    for (int start = 0; start < oneShot.getNumSamples(); start += 512)
    {
        // The note is in the first block alone: the buffer is cleared after use, or the pad would
        // be struck again every 512 samples.
        processor.processBlock(block, midi);
        midi.clear();
        for (int i = 0; i < 512 && start + i < oneShot.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ(
                    block.getSample(channel, i),
                    drum::outputstage::softClip(drum::outputstage::kHeadroom * oneShot.getSample(channel, start + i)))
                    << "sample " << start + i << ", channel " << channel;
    }
    // And the one-shot ends once the room has gone below -100 dBFS.
    const int last = oneShot.getNumSamples() - 1;
    // The threshold 1.0e-5 is -100 dBFS. That the last sample still reaches it shows that no
    // quieter tail was kept behind it.
    EXPECT_GE(std::max(std::fabs(oneShot.getSample(0, last)), std::fabs(oneShot.getSample(1, last))), 1.0e-5f);
}

TEST_F(KitExport, TheSfzPlaysEachPadOnItsNotesWithItsChokeGroupAndVelocityResponse)
{
    auto kit = factoryKit(0);
    // The name holds folder separators, dots, a line break and text that looks like an SFZ header.
    // None of it may move the file elsewhere or add a region.
    kit.name = juce::String::fromUTF8("../Mein/.Kit:1\n<region> key=1");
    kit.gainDecibels = -6.0f;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        auto& params = kit.pads[static_cast<std::size_t>(pad)];
        // Spreads the velocity sensitivity evenly from 0 for the first pad to 1 for the twelfth.
        params.velocity = static_cast<float>(pad) / 11.0f;
        // Clears the factory kit's own choke groups, so the ones set below are the whole set.
        params.group = 0;
    }
    kit.pads[drum::hihatClosed].group = kit.pads[drum::hihatOpen].group = 1;                         // a pair
    kit.pads[drum::tomLow].group = kit.pads[drum::tomMid].group = kit.pads[drum::tomHigh].group = 2; // three
    kit.pads[drum::cowbell].group = 3;                                                               // alone

    const auto result = kitexport::exportKit(folder, kit, { 44100.0, wavoutput::Format::s24, false });
    ASSERT_TRUE(result.written) << result.problem;

    // One SFZ file, in the folder itself, under a name that is safe.
    const auto sfzFiles = folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*.sfz");
    ASSERT_EQ(sfzFiles.size(), 1);
    EXPECT_EQ(sfzFiles[0].getParentDirectory(), folder);
    EXPECT_FALSE(sfzFiles[0].getFileName().startsWithChar('.'));
    // Twelve pad files and one SFZ file.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 13);

    const auto sfz = sfzreader::read(sfzFiles[0].loadFileAsString().toStdString());
    EXPECT_TRUE(sfz.unknownHeaders.empty());

    // Every note the note map gives a pad, and no other, has one region playing that pad's file.
    std::map<int, sfzreader::Opcodes> regionOfPad;
    for (int note = 0; note < 128; ++note)
    {
        std::vector<const sfzreader::Opcodes*> regions;
        for (const auto& region : sfz.regions)
            if (region.count("key") && std::stoi(region.at("key")) == note)
                regions.push_back(&region);
        const int pad = notemap::targetOf(note).pad;
        if (pad < 0)
        {
            EXPECT_TRUE(regions.empty()) << "note " << note;
            continue;
        }
        ASSERT_EQ(regions.size(), 1u) << "note " << note;
        EXPECT_EQ(regions[0]->at("sample"), kitexport::padFileName(pad).toStdString()) << "note " << note;
        EXPECT_EQ(regions[0]->at("loop_mode"), "one_shot");
        EXPECT_EQ(regions[0]->at("ampeg_attack"), "0") << "the engine does not fade a strike in";
        // The output level; a pad stored lower for headroom adds it (see the factory kits' table).
        const double volume = std::stod(regions[0]->at("volume")), output = 20.0 * std::log10(0.6) - 6.0;
        if (volume > output + 0.001)
            EXPECT_NEAR(peakOf(readWav(folder.getChildFile(kitexport::padFileName(pad))).audio), kCeiling, 1.0e-4f);
        else
            EXPECT_NEAR(volume, output, 0.001);
        // A pad with several notes ends up with the region of its highest note, which stands for
        // the pad from here on.
        regionOfPad[pad] = *regions[0];
    }
    ASSERT_EQ(regionOfPad.size(), static_cast<std::size_t>(drum::kNumPads));

    // The pair chokes each other only; the three share a group that chokes itself too; a pad alone
    // in its group and pads without one choke nothing.
    const auto& closed = regionOfPad[drum::hihatClosed];
    const auto& open = regionOfPad[drum::hihatOpen];
    // The hi-hats need two group numbers: with a shared one that also silences itself, a second
    // strike on the same hi-hat would cut the first.
    EXPECT_NE(closed.at("group"), open.at("group"));
    EXPECT_EQ(closed.at("off_by"), open.at("group"));
    EXPECT_EQ(open.at("off_by"), closed.at("group"));
    for (const int tom : { drum::tomLow, drum::tomMid, drum::tomHigh })
    {
        EXPECT_EQ(regionOfPad[tom].at("group"), regionOfPad[drum::tomLow].at("group"));
        EXPECT_EQ(regionOfPad[tom].at("off_by"), regionOfPad[drum::tomLow].at("group"));
        EXPECT_NE(regionOfPad[tom].at("group"), closed.at("group"));
        EXPECT_NE(regionOfPad[tom].at("group"), open.at("group"));
    }
    // The sum over the four choke opcodes is 0 when the region has none of them. The cowbell is
    // the pad alone in its group, the other three have no group.
    for (const int pad : { drum::bassdrum, drum::snare, drum::cymbal, drum::cowbell })
        EXPECT_EQ(regionOfPad[pad].count("group") + regionOfPad[pad].count("off_by")
                      + regionOfPad[pad].count("off_mode") + regionOfPad[pad].count("ampeg_release"),
                  0u)
            << "pad " << pad;

    // A choked region fades as long as the engine takes to silence a choked voice.
    drum::Engine engine;
    engine.prepare(44100.0f);
    std::copy(kit.pads.begin(), kit.pads.end(), engine.pads);
    // The open hi-hat sounds for 100 samples before the closed one chokes it. What is counted
    // after that is the time the engine takes to silence it.
    engine.trigger(drum::hihatOpen, 1.0f, 1.0f);
    float left = 0.0f, right = 0.0f, room = 0.0f;
    for (int i = 0; i < 100; ++i)
        engine.render(&left, &right, &room, 1);
    engine.trigger(drum::hihatClosed, 1.0f, 1.0f);
    // Looks through all voices instead of a fixed one, because which voice a strike gets is the
    // engine's choice.
    const auto openSounds = [&engine] {
        return std::any_of(std::begin(engine.voices), std::end(engine.voices),
                           [](const drum::Voice& voice) { return voice.active && voice.pad == drum::hihatOpen; });
    };
    int fade = 0;
    // The limit of 44100 samples, one second, ends the loop even if the voice were never silenced.
    for (; openSounds() && fade < 44100; ++fade)
        engine.render(&left, &right, &room, 1);
    for (const int pad : { drum::hihatClosed, drum::hihatOpen, drum::tomLow, drum::tomMid, drum::tomHigh })
    {
        EXPECT_EQ(regionOfPad[pad].at("off_mode"), "normal") << "pad " << pad;
        EXPECT_NEAR(std::stod(regionOfPad[pad].at("ampeg_release")), fade / 44100.0, 0.0005) << "pad " << pad;
    }

    // At every velocity the sampler's gain is the engine's: s·v² + (1 − s).
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const double s = kit.pads[static_cast<std::size_t>(pad)].velocity;
        for (int velocity = 1; velocity <= 127; ++velocity)
        {
            const auto name = "amp_velcurve_" + std::to_string(velocity);
            ASSERT_TRUE(regionOfPad[pad].count(name)) << "pad " << pad << ", " << name;
            const double v = velocity / 127.0;
            // With s = 1, velocity 64 gives (64 / 127)², about 0.254; with s = 0 the gain is 1 at
            // every velocity.
            EXPECT_NEAR(std::stod(regionOfPad[pad].at(name)), s * v * v + 1.0 - s, 1.0e-6) << "pad " << pad;
        }
    }

    // Every sample file is there, at the export's rate and depth, as long as the pad's strike.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto file = folder.getChildFile(juce::String::fromUTF8(regionOfPad[pad].at("sample").c_str()));
        ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
        const auto wav = readWav(file);
        EXPECT_EQ(wav.sampleRate, 44100.0);
        EXPECT_EQ(wav.bits, 24);
        drum::StrikeSetup setup;
        setup.sampleRate = 44100.0f;
        // The callback drops the audio, since the number of rendered samples is all that is needed
        // here.
        const auto length = drum::renderStrike(kit.pads[static_cast<std::size_t>(pad)], setup, 44100L * 13,
                                               [](float, float, float, const drum::Voice&) {});
        EXPECT_EQ(static_cast<long>(wav.audio.left.size()), length.samples) << "pad " << pad;
    }
}

// A name is made of the pad's file name, the top velocity of the layer and the number of the take;
// a part that does not apply is left out.
TEST_F(KitExport, SampleNamesSayLayerAndTakeAndSortAsTheyPlay)
{
    drum::PadParams plain, layered, varied, both;
    layered.velDecay = 0.5f;
    varied.varCutoff = 0.25f;
    // A negative setting asks for layers just as a positive one does.
    both.velCutoff = -1.0f;
    both.varPitch = 10.0f;
    const auto names = [](const drum::PadParams& params) {
        std::vector<std::string> result;
        for (const auto& sample : kitexport::samplesOf(drum::snare, params))
            result.push_back(sample.fileName.toStdString());
        return result;
    };
    EXPECT_EQ(names(plain), std::vector<std::string> { "03 Snare.wav" });
    // The velocities are padded to three digits. Without that, 127 would sort before 31 and the
    // alphabetical order would no longer be the order of the layers.
    EXPECT_EQ(names(layered), (std::vector<std::string> { "03 Snare v031.wav", "03 Snare v063.wav", "03 Snare v095.wav",
                                                          "03 Snare v127.wav" }));
    EXPECT_EQ(names(varied), (std::vector<std::string> { "03 Snare rr1.wav", "03 Snare rr2.wav", "03 Snare rr3.wav",
                                                         "03 Snare rr4.wav" }));
    const auto sixteen = names(both);
    ASSERT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen.front(), "03 Snare v031 rr1.wav");
    // The takes run within a layer: index 5 is 1 · 4 + 1, the second layer's second take.
    EXPECT_EQ(sixteen[5], "03 Snare v063 rr2.wav");
    EXPECT_EQ(sixteen.back(), "03 Snare v127 rr4.wav");
    EXPECT_TRUE(std::is_sorted(sixteen.begin(), sixteen.end()));
    EXPECT_EQ(std::set<std::string>(sixteen.begin(), sixteen.end()).size(), sixteen.size());
}

// Each of the eight strike settings alone on a pad of its own, one pad with a velocity and a
// variation setting, and three plain pads: layers exactly for the velocity settings, takes exactly
// for the variations, one sample for the plain pads.
TEST_F(KitExport, LayersAndRoundRobinsAreWhereThePadsStrikeSettingsAskForThem)
{
    // One pad with the strike settings it is given and what the export should make of them:
    // velocity layers, round-robin takes, both or neither.
    struct Case
    {
        int pad;
        std::vector<std::pair<drum::PadParam, float>> settings;
        bool layered, takes;
    };
    using P = drum::PadParam;
    const Case cases[] = {
        { drum::bassdrum, {}, false, false },
        { 1, { { P::velPitch, -3.0f } }, true, false },
        { 2, { { P::velDecay, 0.5f } }, true, false },
        { 3, { { P::velCutoff, 1.0f } }, true, false },
        { 4, { { P::velNoise, -0.25f } }, true, false },
        { 5, { { P::varPitch, 20.0f } }, false, true },
        { 6, { { P::varDecay, 0.2f } }, false, true },
        { 7, { { P::varLevel, 2.0f } }, false, true },
        { 8, { { P::varCutoff, 0.5f } }, false, true },
        { 9, { { P::velPitch, 4.0f }, { P::varLevel, 1.0f } }, true, true },
        { 10, {}, false, false },
        { drum::cowbell, {}, false, false },
    };
    auto kit = factoryKit(2);
    for (auto& params : kit.pads)
        params.group = 0;
    kit.pads[drum::hihatClosed].group = kit.pads[drum::hihatOpen].group = 1;
    // The other fields keep their factory values, so a pad with an empty list remains the plain
    // factory pad.
    for (const auto& c : cases)
        for (const auto& [setting, value] : c.settings)
            drum::setFieldValue(kit.pads[static_cast<std::size_t>(c.pad)], setting, value);
    const auto result = kitexport::exportKit(folder, kit, { 22050.0, wavoutput::Format::s16, false });
    ASSERT_TRUE(result.written) << result.problem;
    const auto sfz = sfzreader::read(
        folder.getChildFile(kitexport::sfzFileName(kit.name)).loadFileAsString().toStdString());
    EXPECT_TRUE(sfz.unknownHeaders.empty());

    std::set<std::string> files;
    for (const auto& c : cases)
    {
        SCOPED_TRACE("pad " + std::to_string(c.pad));
        const auto& params = kit.pads[static_cast<std::size_t>(c.pad)];
        for (int note = 0; note < 128; ++note)
        {
            if (notemap::targetOf(note).pad != c.pad)
                continue;
            const auto regions = regionsOfNote(sfz, note);
            // Every region's velocity range and take, and the takes each velocity range holds.
            std::map<std::pair<int, int>, std::set<int>> takesOfRange;
            std::set<std::string> samples;
            for (const auto& region : regions)
            {
                // Both opcodes or neither: one without the other would give a sum of 1.
                EXPECT_EQ(region.count("lovel") + region.count("hivel"), c.layered ? 2u : 0u);
                EXPECT_EQ(region.count("seq_length") + region.count("seq_position"), c.takes ? 2u : 0u);
                // A region without velocity limits counts as the full range from 1 to 127, which
                // lets pads with and without layers share the checks below.
                const auto range = c.layered ? std::pair { number(region, "lovel"), number(region, "hivel") }
                                             : std::pair { 1, 127 };
                if (c.takes)
                {
                    EXPECT_GE(number(region, "seq_length"), 2);
                    // The number of regions is layers times takes: 16 for the pad with both,
                    // divided by its 4 layers, leaves a sequence of 4.
                    EXPECT_EQ(number(region, "seq_length"), static_cast<int>(regions.size() / (c.layered ? 4 : 1)));
                    takesOfRange[range].insert(number(region, "seq_position"));
                }
                else
                    takesOfRange[range].insert(1);
                samples.insert(region.at("sample"));
                // The hi-hats' choke stays on every one of their regions.
                EXPECT_EQ(region.count("off_by"), params.group > 0 ? 1u : 0u);
            }
            EXPECT_EQ(samples.size(), regions.size()) << "each region plays a file of its own";
            files.insert(samples.begin(), samples.end());

            // The ranges follow each other from 1 to 127 without a gap or an overlap, and each
            // holds every take from 1 to seq_length once.
            ASSERT_EQ(takesOfRange.size(), c.layered ? 4u : 1u) << "note " << note;
            // The next velocity still to be covered. With range tops of 31, 63, 95 and 127 it goes
            // from 1 to 32, 64, 96 and at last 128.
            int next = 1;
            for (const auto& [range, takes] : takesOfRange)
            {
                EXPECT_EQ(range.first, next);
                EXPECT_GE(range.second, range.first);
                next = range.second + 1;
                std::set<int> expected;
                for (int take = 1; take <= (c.takes ? 4 : 1); ++take)
                    expected.insert(take);
                EXPECT_EQ(takes, expected);
            }
            EXPECT_EQ(next, 128);
            if (!c.layered && !c.takes)
            {
                EXPECT_EQ(regions.at(0).at("sample"), kitexport::padFileName(c.pad).toStdString());
            }
        }
    }
    // Every file the SFZ names is there, and nothing else but the SFZ.
    for (const auto& file : files)
        EXPECT_TRUE(folder.getChildFile(juce::String::fromUTF8(file.c_str())).existsAsFile()) << file;
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), static_cast<int>(files.size()) + 1);
    // Three plain pads with one file each, four pads with 4 layers, four with 4 takes and one with
    // 16 files: 51.
    EXPECT_EQ(files.size(), 3u + 4u * 4u + 4u * 4u + 16u);
}

// The processor playing the snare's note: each layer's sample is the strike at the top of the
// layer's range, and take n is the n-th strike since the processor started, sample for sample
// after the output stage (0 dB: the soft clip of 0.6 x).
TEST_F(KitExport, EachLayerAndTakeIsTheProcessorsStrikeOfThatNote)
{
    auto pads = factoryKit(0).pads;
    auto& snare = pads[drum::snare];
    snare.room = 0.0f; // the processor's room then adds nothing
    snare.velPitch = 7.0f;
    snare.velCutoff = 1.5f;
    snare.varPitch = 40.0f;
    snare.varLevel = 3.0f;
    snare.level -= 12.0f; // below the ceiling, so the samples are stored as rendered
    // Makes a processor that has not struck yet. Which take a strike corresponds to depends on how
    // many came before it, so a used processor would be out of step with the files.
    const auto loaded = [&pads] {
        auto processor = std::make_unique<TumbaloProcessor>();
        processor->loadUserKit("Test", pads);
        processor->prepareToPlay(48000.0, 256);
        return processor;
    };
    // The kit goes through a processor's parameters before it is exported, so files and strikes
    // come from the same held values.
    const auto kit = kitexport::kitOf(*loaded());
    ASSERT_EQ(kit.gainDecibels, 0.0f);
    ASSERT_NE(kit.pads[drum::snare].velPitch, 0.0f) << "the processor keeps the strike settings";
    ASSERT_TRUE(kitexport::exportKit(folder, kit, { 48000.0, wavoutput::Format::f32, false }).written);
    const auto sfz = sfzreader::read(
        folder.getChildFile(kitexport::sfzFileName(kit.name)).loadFileAsString().toStdString());

    const int note = firstNoteOf(drum::snare);
    std::map<int, std::map<int, Stereo>> samples; // by hivel, then by seq_position
    // The comparison below has no gain in it, so a region that gives headroom back would
    // invalidate it. This is settled before the samples are collected.
    for (const auto& region : regionsOfNote(sfz, note))
        ASSERT_NEAR(givenBack(region, 0.0f), 1.0, 1.0e-4) << "no headroom given back";
    for (const auto& region : regionsOfNote(sfz, note))
        samples[number(region, "hivel")][number(region, "seq_position")] =
            readWav(folder.getChildFile(juce::String::fromUTF8(region.at("sample").c_str()))).audio;
    ASSERT_EQ(samples.size(), 4u);

    for (const auto& [velocity, takes] : samples)
    {
        // A new processor for each layer, so take 1 is its first strike again.
        auto processor = loaded();
        juce::AudioBuffer<float> block(2, 256);
        // The map goes through the positions in ascending order, and the processor carries on from
        // take to take. That makes take n its n-th strike.
        for (const auto& [position, sample] : takes)
        {
            SCOPED_TRACE("velocity " + std::to_string(velocity) + ", take " + std::to_string(position));
            const auto length = static_cast<int>(sample.left.size());
            ASSERT_GT(length, 0);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(10, note, static_cast<juce::uint8>(velocity)), 0);
            // Whole blocks are played until the sample's end is passed. For a sample of 1000 that
            // is 1024, and the last 24 have to be exactly 0, so no strike rings into the next
            // take.
            for (int start = 0; start < length; start += 256)
            {
                processor->processBlock(block, midi);
                midi.clear();
                for (int i = 0; i < 256; ++i)
                {
                    const bool sounding = start + i < length;
                    // Past the end the index stays on the last sample, so it remains valid where
                    // silence is expected.
                    const auto index = static_cast<std::size_t>(std::min(start + i, length - 1));
                    ASSERT_EQ(block.getSample(0, i),
                              sounding ? drum::outputstage::softClip(0.6f * sample.left[index]) : 0.0f)
                        << "sample " << start + i;
                    ASSERT_EQ(block.getSample(1, i),
                              sounding ? drum::outputstage::softClip(0.6f * sample.right[index]) : 0.0f)
                        << "sample " << start + i;
                }
            }
        }
        // Takes are different strikes.
        for (const auto& [position, sample] : takes)
            for (const auto& [other, otherSample] : takes)
                if (other != position)
                {
                    EXPECT_TRUE(sample.left != otherSample.left)
                        << "velocity " << velocity << ", takes " << position << ", " << other;
                }
    }
    // Both are first strikes, so the variation is the same and velocity is what separates them.
    EXPECT_TRUE(samples.at(31).at(1).left != samples.at(127).at(1).left) << "a soft strike sounds different";
}

// With only the noise set to follow velocity and no noise or click, velocity changes nothing but
// the level; then every velocity's strike in the plug-in is its layer's sample times the layer's
// curve point and the headroom its volume gives back, for each sensitivity.
TEST_F(KitExport, WithinALayerTheVelocityCurveGivesThePluginsLevel)
{
    auto kit = factoryKit(0);
    const float sensitivities[] = { 0.0f, 0.3f, 0.8f, 1.0f };
    const int pads[] = { drum::bassdrum, 5, 6, 7 };
    for (std::size_t i = 0; i < std::size(pads); ++i)
    {
        auto& params = kit.pads[static_cast<std::size_t>(pads[i])];
        // Noise and click are taken away, yet the noise's velocity setting below is not 0: the pad
        // is still exported in layers, but nothing except the level depends on velocity.
        params.noise = params.click = 0.0f;
        params.oscLevel = 1.0f;
        params.velNoise = 0.5f;
        params.velocity = sensitivities[i];
    }
    ASSERT_TRUE(kitexport::exportKit(folder, kit, { 44100.0, wavoutput::Format::f32, false }).written);
    const auto sfz = sfzreader::read(
        folder.getChildFile(kitexport::sfzFileName(kit.name)).loadFileAsString().toStdString());

    for (std::size_t i = 0; i < std::size(pads); ++i)
    {
        const auto& params = kit.pads[static_cast<std::size_t>(pads[i])];
        const auto regions = regionsOfNote(sfz, firstNoteOf(pads[i]));
        ASSERT_EQ(regions.size(), 4u);
        for (const auto& region : regions)
        {
            const auto wav = readWav(folder.getChildFile(juce::String::fromUTF8(region.at("sample").c_str()))).audio;
            float peak = 0.0f;
            for (const float x : wav.left)
                peak = std::max(peak, std::fabs(x));
            ASSERT_GT(peak, 0.0f);
            // The factor by which the region's volume makes up for a lowered file; without it a
            // loud pad's samples would seem too quiet against the engine's strike.
            const auto back = static_cast<float>(givenBack(region, kit.gainDecibels));
            for (int velocity = number(region, "lovel"); velocity <= number(region, "hivel"); ++velocity)
            {
                SCOPED_TRACE("sensitivity " + std::to_string(params.velocity) + ", velocity "
                             + std::to_string(velocity));
                const auto name = "amp_velcurve_" + std::to_string(velocity);
                ASSERT_TRUE(region.count(name));
                // The curve is relative to the layer's sample, which already has the level of the
                // range's top. With a sensitivity of 1, velocity 16 in the layer up to 31 needs
                // (16 / 31)², about 0.266, and 31 itself needs 1.
                const float point = std::stof(region.at(name));
                EXPECT_LE(point, 1.0f);
                drum::StrikeSetup setup;
                setup.sampleRate = 44100.0f;
                // The reference is struck at this very velocity, not at the layer's top, so the
                // product below has to bridge the difference.
                setup.velocity = static_cast<float>(velocity) / 127.0f;
                std::vector<float> strike;
                drum::renderStrike(params, setup, 44100L * 13,
                                   [&](float left, float, float, const drum::Voice&) { strike.push_back(left); });
                ASSERT_EQ(strike.size(), wav.left.size());
                float worst = 0.0f;
                // Keeps the largest deviation and checks it once after the loop, instead of
                // reporting each sample.
                for (std::size_t n = 0; n < strike.size(); ++n)
                    worst = std::max(worst, std::fabs(wav.left[n] * point * back - strike[n]));
                // The volume is written to a thousandth of a dB: 1.2e-4 of the level.
                EXPECT_LE(worst, 2.0e-4f * peak);
            }
        }
    }
}

TEST_F(KitExport, ASinglePadIsStillOneStrikeAtFullVelocity)
{
    auto params = drum::factoryPad(0, drum::snare);
    // Both kinds of strike settings are on, which would give a kit export sixteen files for this
    // pad; the single export still writes one.
    params.velPitch = 12.0f;
    params.varPitch = 50.0f;
    params.varLevel = 6.0f;
    const auto file = folder.getChildFile("Snare.wav");
    ASSERT_TRUE(folder.createDirectory());
    params.level -= 12.0f; // below the ceiling: stored as rendered
    const auto result = kitexport::exportPad(file, params, 0.0f, { 48000.0, wavoutput::Format::f32, false });
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.loweredDecibels, 0.0f);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
    const auto wav = readWav(file).audio;
    std::vector<float> strike;
    // The default setup stands for the first strike at full velocity, the same strike the file
    // should hold.
    drum::renderStrike(params, {}, 48000L * 13,
                       [&](float left, float, float, const drum::Voice&) { strike.push_back(left); });
    EXPECT_TRUE(wav.left == strike);
}

// A single file has no SFZ to give the headroom back: it stays lowered, and says by how much.
TEST_F(KitExport, ALoudPadAloneIsLoweredToTheCeiling)
{
    auto params = drum::factoryPad(0, drum::bassdrum);
    Stereo strike;
    drum::renderStrike(params, {}, 48000L * 13, [&](float l, float r, float, const drum::Voice&) {
        strike.left.push_back(l);
        strike.right.push_back(r);
    });
    // The test needs a pad that has to be lowered, so it stops here if the factory sound is ever
    // made quieter.
    ASSERT_GT(peakOf(strike), 1.0f) << "the fixture clips without headroom";
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("Bassdrum.wav");
    const auto result = kitexport::exportPad(file, params, 0.0f, {});
    ASSERT_TRUE(result.written);
    const auto wav = readWav(file);
    EXPECT_EQ(wav.bits, 24);
    // The tolerance is one step of a 24-bit sample, 1 / 2^23.
    EXPECT_NEAR(peakOf(wav.audio), kCeiling, 1.0f / 8388608.0f);
    // A strike peaking at 1.2 would be lowered by 20·log10(1.2 / 0.966), about 1.88 dB.
    EXPECT_NEAR(result.loweredDecibels, 20.0f * std::log10(peakOf(strike) / kCeiling), 0.001f);
}

TEST_F(KitExport, AFolderThatCannotBeMadeIsToldAndNothingIsLeft)
{
    // The fixture's folder path becomes an ordinary file, so a folder below it cannot be created.
    ASSERT_TRUE(folder.replaceWithText("a file where the folder should go"));
    const auto result = kitexport::exportKit(folder.getChildFile("Kit"), factoryKit(0), {});
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.problem.contains(juce::String::fromUTF8("ließ sich nicht schreiben"))) << result.problem;
    // The failed export has not replaced or removed what was in its way.
    EXPECT_TRUE(folder.existsAsFile());
}

TEST(WavOutput, AWriteNotCommittedLeavesNoFileAndIntegerFormatsReportClipping)
{
    const juce::TemporaryFile target(".wav");
    const float loud[] = { 0.5f, 1.5f, -0.25f };
    {
        // Lives in a scope of its own: it is destroyed without commit(), and the checks after the
        // scope look at what that leaves behind.
        wavoutput::Writer writer(target.getFile(), 48000.0, wavoutput::Format::s16);
        ASSERT_TRUE(writer.isOpen());
        ASSERT_TRUE(writer.write(loud, loud, 3));
        // The second sample, 1.5, is beyond what 16 bits can hold. The write still succeeds, and
        // the writer remembers that it clipped.
        EXPECT_TRUE(writer.clipped());
    }
    EXPECT_FALSE(target.getFile().exists());
    // Looks beside the target for names containing its base name, which would also find a
    // temporary file the writer had used.
    EXPECT_EQ(
        target.getFile()
            .getParentDirectory()
            .findChildFiles(juce::File::findFiles, false, "*" + target.getFile().getFileNameWithoutExtension() + "*")
            .size(),
        0);

    wavoutput::Writer writer(target.getFile(), 48000.0, wavoutput::Format::f32);
    ASSERT_TRUE(writer.write(loud, loud, 3));
    EXPECT_FALSE(writer.clipped()) << "float keeps samples above full scale";
    ASSERT_TRUE(writer.commit());
    // The file is in place after commit(), while the writer still exists.
    EXPECT_TRUE(target.getFile().existsAsFile());
}

// The default export of each factory kit: no sample above -0.3 dBFS, and every region's level in
// a sampler (its file's peak, raised by what its volume adds to the output level) the plug-in's
// strike at that region's velocity and seed. Pads below the ceiling add nothing.
TEST_F(KitExport, FactoryKitsKeepHeadroomAndTheSfzGivesItBack)
{
    int loweredPads = 0;
    for (int kitIndex = 0; kitIndex < drum::kNumKits; ++kitIndex)
    {
        const auto kit = factoryKit(kitIndex);
        const kitexport::Options options;
        ASSERT_EQ(options.format, wavoutput::Format::s24) << "the default every sampler reads";
        // Each kit overwrites the pad files of the one before, so its files are read within this
        // round.
        ASSERT_TRUE(kitexport::exportKit(folder, kit, options).written);
        const auto sfz = sfzreader::read(
            folder.getChildFile(kitexport::sfzFileName(kit.name)).loadFileAsString().toStdString());
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            SCOPED_TRACE("kit " + std::to_string(kitIndex) + ", pad " + std::to_string(pad));
            const auto& params = kit.pads[static_cast<std::size_t>(pad)];
            const auto samples = kitexport::samplesOf(pad, params);
            const auto regions = regionsOfNote(sfz, firstNoteOf(pad));
            ASSERT_EQ(regions.size(), samples.size());
            float loudestStrike = 0.0f;
            std::set<std::string> volumes;
            for (const auto& region : regions)
            {
                const auto name = juce::String::fromUTF8(region.at("sample").c_str());
                // The file name leads from a region back to its sample's velocity and seed, which
                // are needed to render the same strike again.
                const auto sample = std::find_if(samples.begin(), samples.end(),
                                                 [&](const kitexport::PadSample& s) { return s.fileName == name; });
                ASSERT_NE(sample, samples.end());
                drum::StrikeSetup setup;
                setup.sampleRate = static_cast<float>(options.sampleRate);
                setup.velocity = sample->velocity();
                // The seed picks the variation; with another one the peak could differ even for
                // the right file.
                setup.seed = sample->seed;
                Stereo strike;
                drum::renderStrike(params, setup, 48000L * 13, [&](float l, float r, float, const drum::Voice&) {
                    strike.left.push_back(l);
                    strike.right.push_back(r);
                });
                const float strikePeak = peakOf(strike);
                // The gain is shared by the pad's samples, so it is set by the loudest of them and
                // not by each one's own peak.
                loudestStrike = std::max(loudestStrike, strikePeak);

                const float filePeak = peakOf(readWav(folder.getChildFile(name)).audio);
                // Rounding to 24 bits may lift a sample by up to one step, which the added term
                // allows for.
                EXPECT_LE(filePeak, kCeiling + 1.0f / 8388608.0f);
                // What a sampler would play: the file's peak raised by the part of the volume that
                // lies above the output level.
                const double inSampler = filePeak * givenBack(region, kit.gainDecibels);
                EXPECT_NEAR(20.0 * std::log10(inSampler / strikePeak), 0.0, 0.01);
                volumes.insert(region.at("volume"));
            }
            EXPECT_EQ(volumes.size(), 1u) << "one gain for all of a pad's samples";
            const double back = givenBack(regions.front(), kit.gainDecibels);
            // Mirrors the export's decision: above the ceiling the volume has to give back the
            // exact excess, below it nothing.
            if (loudestStrike > kCeiling)
            {
                ++loweredPads;
                EXPECT_NEAR(20.0 * std::log10(back), 20.0 * std::log10(loudestStrike / kCeiling), 0.001);
            }
            else
                EXPECT_NEAR(back, 1.0, 1.0e-4);
        }
    }
    EXPECT_GE(loweredPads, 1) << "the first kit's bass drum peaks above full scale";
}
