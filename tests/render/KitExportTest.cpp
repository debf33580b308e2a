#include "SfzReader.h"

#include "dsp/Engine.h"
#include "dsp/FactoryKits.h"
#include "dsp/OfflineStrike.h"
#include "plugin/MidiNoteMap.h"
#include "plugin/OutputStage.h"
#include "plugin/TumbaloProcessor.h"
#include "render/KitExport.h"
#include "render/OneShot.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

// The engine striking one pad once, its first strike, until the voice has ended.
Stereo engineStrike(const drum::PadParams& params, float sampleRate)
{
    const juce::ScopedNoDenormals noDenormals;
    drum::Engine engine;
    engine.prepare(sampleRate);
    engine.pads[drum::bassdrum] = params;
    engine.trigger(drum::bassdrum, 1.0f, 1.0f);
    Stereo out;
    while (engine.voices[0].active)
    {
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

kitexport::Kit factoryKit(int kit)
{
    kitexport::Kit k;
    k.name = juce::String::fromUTF8(drum::kKitNames[kit]);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        k.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(kit, pad);
    return k;
}

class KitExport : public testing::Test
{
protected:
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

TEST_F(KitExport, EachOneShotIsTheEnginesFirstStrikeSampleForSample)
{
    for (const int kit : { 0, 1, 3 })
    {
        const auto k = factoryKit(kit);
        const auto result = kitexport::exportKit(folder, k, { 44100.0, wavoutput::Format::f32, false });
        ASSERT_TRUE(result.written) << result.problem;
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            const auto wav = readWav(folder.getChildFile(kitexport::padFileName(pad)));
            EXPECT_EQ(wav.sampleRate, 44100.0);
            const auto expected = engineStrike(k.pads[static_cast<std::size_t>(pad)], 44100.0f);
            ASSERT_EQ(wav.audio.left.size(), expected.left.size()) << "kit " << kit << ", pad " << pad;
            EXPECT_TRUE(wav.audio.left == expected.left && wav.audio.right == expected.right)
                << "kit " << kit << ", pad " << pad;
        }
    }
}

TEST_F(KitExport, WithTheRoomAndTheOutputStageAOneShotIsTheProcessorsStrike)
{
    TumbaloProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    const auto kit = kitexport::kitOf(processor);
    const auto oneShot = oneshot::render(kit.pads[drum::snare], { 48000.0, true, kit.roomSize });
    const auto dry = oneshot::render(kit.pads[drum::snare], { 48000.0, false, kit.roomSize });
    ASSERT_GT(oneShot.getNumSamples(), dry.getNumSamples() + 24000) << "the room rings on after the voice";

    // At 0 dB the processor's output is the soft clip of 0.6 x, x the voice plus its room.
    ASSERT_EQ(kit.gainDecibels, 0.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127)), 0);
    juce::AudioBuffer<float> block(2, 512);
    for (int start = 0; start < oneShot.getNumSamples(); start += 512)
    {
        processor.processBlock(block, midi);
        midi.clear();
        for (int i = 0; i < 512 && start + i < oneShot.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ(block.getSample(channel, i),
                          outputstage::softClip(outputstage::kHeadroom * oneShot.getSample(channel, start + i)))
                    << "sample " << start + i << ", channel " << channel;
    }
    // And the one-shot ends once the room has gone below -100 dBFS.
    const int last = oneShot.getNumSamples() - 1;
    EXPECT_GE(std::max(std::fabs(oneShot.getSample(0, last)), std::fabs(oneShot.getSample(1, last))), 1.0e-5f);
}

TEST_F(KitExport, TheSfzPlaysEachPadOnItsNotesWithItsChokeGroupAndVelocityResponse)
{
    auto kit = factoryKit(0);
    kit.name = juce::String::fromUTF8("../Mein/.Kit:1\n<region> key=1");
    kit.gainDecibels = -6.0f;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        auto& params = kit.pads[static_cast<std::size_t>(pad)];
        params.velocity = static_cast<float>(pad) / 11.0f;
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
        EXPECT_NEAR(std::stod(regions[0]->at("volume")), 20.0 * std::log10(0.6) - 6.0, 0.001);
        regionOfPad[pad] = *regions[0];
    }
    ASSERT_EQ(regionOfPad.size(), static_cast<std::size_t>(drum::kNumPads));

    // The pair chokes each other only; the three share a group that chokes itself too; a pad alone
    // in its group and pads without one choke nothing.
    const auto& closed = regionOfPad[drum::hihatClosed];
    const auto& open = regionOfPad[drum::hihatOpen];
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
    for (const int pad : { drum::bassdrum, drum::snare, drum::cymbal, drum::cowbell })
        EXPECT_EQ(regionOfPad[pad].count("group") + regionOfPad[pad].count("off_by"), 0u) << "pad " << pad;

    // At every velocity the sampler's gain is the engine's: s·v² + (1 − s).
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const double s = kit.pads[static_cast<std::size_t>(pad)].velocity;
        for (int velocity = 1; velocity <= 127; ++velocity)
        {
            const auto name = "amp_velcurve_" + std::to_string(velocity);
            ASSERT_TRUE(regionOfPad[pad].count(name)) << "pad " << pad << ", " << name;
            const double v = velocity / 127.0;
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
        const auto length = drum::renderStrike(kit.pads[static_cast<std::size_t>(pad)], setup, 44100L * 13,
                                               [](float, float, float, const drum::Voice&) {});
        EXPECT_EQ(static_cast<long>(wav.audio.left.size()), length.samples) << "pad " << pad;
    }
}

TEST_F(KitExport, AFolderThatCannotBeMadeIsToldAndNothingIsLeft)
{
    ASSERT_TRUE(folder.replaceWithText("a file where the folder should go"));
    const auto result = kitexport::exportKit(folder.getChildFile("Kit"), factoryKit(0), {});
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.problem.contains(juce::String::fromUTF8("ließ sich nicht schreiben"))) << result.problem;
    EXPECT_TRUE(folder.existsAsFile());
}

TEST(WavOutput, AWriteNotCommittedLeavesNoFileAndIntegerFormatsReportClipping)
{
    const juce::TemporaryFile target(".wav");
    const float loud[] = { 0.5f, 1.5f, -0.25f };
    {
        wavoutput::Writer writer(target.getFile(), 48000.0, wavoutput::Format::s16);
        ASSERT_TRUE(writer.isOpen());
        ASSERT_TRUE(writer.write(loud, loud, 3));
        EXPECT_TRUE(writer.clipped());
    }
    EXPECT_FALSE(target.getFile().exists());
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
    EXPECT_TRUE(target.getFile().existsAsFile());
}
