/*
 * Exercises the saved plug-in state as raw bytes: a little-endian magic word, a little-endian text
 * length, the XML and a closing zero byte. The free helpers build such blocks by hand and cut the
 * text back out, so a test can alter one part and hand the result to a processor. StateTest works
 * through the host's get and set calls, which report no result, so its tests read parameters back
 * or save again and compare whole blocks. MultiOutputStateTest holds one processor of each edition
 * and uses restoreState(), whose result tells whether a block was accepted.
 */
#include "ProcessorFixture.h"

#include <cstring>

namespace
{
// Written low byte first, this gives the bytes 56 43 32 21, the characters "VC2!" that
// FreshBlockLayout compares directly.
constexpr juce::uint32 kMagic = 0x21324356;

// Builds a block with the layout of a saved one around whatever text is given, valid XML or not.
// An override of 0 or more goes into the length field as it is, while the text itself is still
// written in full, so the field and the contents can disagree.
juce::MemoryBlock blockWithXml(const juce::String& xml, juce::uint32 magic = kMagic, int lengthOverride = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(magic));
    const auto utf8 = xml.toUTF8();
    // The length field counts UTF-8 bytes, not characters, so it is taken from the encoded text.
    const int length = static_cast<int>(std::strlen(utf8));
    out.writeInt(lengthOverride >= 0 ? lengthOverride : length);
    out.write(utf8, static_cast<size_t>(length));
    // The closing zero is not part of the length: a text of 100 bytes gives a block of 4 + 4 + 100
    // + 1 = 109.
    out.writeByte(0);
    // The stream may have grown the block beyond what was written. Flushing cuts it to the written
    // size before it is returned, and the size matters because readers derive the text's end from
    // it.
    out.flush();
    return block;
}

// Skips the 8 header bytes and leaves out the closing zero, taking the text's extent from the
// block's size and not from its length field. The block must hold at least those 9 bytes.
juce::String textOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, static_cast<int>(block.getSize()) - 9);
}
} // namespace

class StateTest : public ProcessorFixture
{
protected:
    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }
    void restore(const juce::MemoryBlock& block)
    {
        processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    }
};

TEST_F(StateTest, FreshBlockLayout)
{
    const auto block = save();
    // Fatal, because the checks below subtract 9 from the size and index from the block's end.
    ASSERT_GT(block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), kMagic);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto text = textOf(block);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TUMBALO"));
    EXPECT_FALSE(text.containsChar('\n'));
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TUMBALO");
    // The fallback of -1 keeps a missing attribute apart from a stored kit 0.
    EXPECT_EQ(xml->getIntAttribute("kit", -1), 0);
    EXPECT_EQ(xml->getNumChildElements(), 435);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ(child->getTagName(), "PARAM");
        ids.add(child->getStringAttribute("id"));
    }
    // The lookup runs from the processor's parameters to the saved ids: the child count above
    // would not tell which parameter is missing.
    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE(ids.contains(dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter)->paramID));
}

TEST_F(StateTest, RoundTripOfEveryValueAndTheKit)
{
    // The kit comes first because loading it writes the pads' parameters and would overwrite the
    // edits that follow.
    processor.loadKit(2);
    set("p3_cutoff", 777.0f);
    set("pad", 6.0f);
    set("gain", -7.5f);
    const auto saved = save();
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());

    // Moves the processor away from the saved state, with another kit and with a room size the
    // saved state was not explicitly given, so the restore has to bring back more than the three
    // edited values.
    processor.loadKit(4);
    set("p3_cutoff", 5000.0f);
    set("pad", 1.0f);
    set("roomSize", 0.1f);
    restore(saved);

    EXPECT_EQ(processor.getCurrentKit(), 2);
    const auto& parameters = processor.getParameters();
    // Exact equality on the normalised values: the text form of a number must lead back to the
    // same float.
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(parameters[i]->getValue(), values[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(save(), saved) << "saving after a restore gives the restored block";
}

TEST_F(StateTest, MalformedBlocksChangeNothing)
{
    set("p3_cutoff", 777.0f);
    const auto before = save();
    const juce::String valid = textOf(before);

    std::vector<juce::MemoryBlock> blocks;
    // These 8 bytes are the complete header, magic and length, with neither text nor closing zero
    // behind it.
    blocks.emplace_back(before.getData(), 8);                                     // too short
    blocks.push_back(blockWithXml(valid, 0x56433221));                            // magic bytes reversed
    blocks.push_back(blockWithXml(valid, kMagic, 0));                             // length field 0
    blocks.push_back(blockWithXml(valid, kMagic, static_cast<int>(0x80000000u))); // negative length
    blocks.push_back(blockWithXml(valid.replace("TUMBALO", "OTHER")));            // wrong root
    blocks.push_back(blockWithXml("this is not xml"));                            // no root element
    // Nine bytes in all: the header with a length of 0 and the closing zero.
    blocks.push_back(blockWithXml(""));
    blocks.push_back(blockWithXml(valid.replace("id=\"p1_pitch\"", "id=\"p1_pitch\" value=\"60\""))); // "value" twice
    {
        // Malformed UTF-8 inside an attribute: refused before the XML reader sees it.
        auto bad = blockWithXml(valid.replace("TUMBALO kit", "TUMBALO bad=\"xx\" kit"));
        auto* bytes = static_cast<char*>(bad.getData());
        // The placeholder is found by character index but patched by byte offset. The two agree
        // because the text in front of it, the declaration and the start of the root tag, is plain
        // ASCII.
        const auto at = juce::String(bytes + 8, bad.getSize() - 9).indexOf("xx");
        // The byte 0xff occurs nowhere in valid UTF-8. It is written into the finished block
        // because the text passed through a juce::String, which holds valid Unicode.
        bytes[8 + at] = static_cast<char>(0xff);
        bytes[8 + at + 1] = static_cast<char>(0xff);
        blocks.push_back(bad);
    }
    for (const auto& block : blocks)
    {
        restore(block);
        EXPECT_EQ(save(), before) << "block of " << block.getSize() << " bytes was applied";
    }
    // No data at all is a separate case: a null pointer with size 0 has no header to look at.
    processor.setStateInformation(nullptr, 0);
    EXPECT_EQ(save(), before);
}

TEST_F(StateTest, RootTagIsMatchedWithoutCaseAndLengthIsBoundedByTheBlock)
{
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <tumbalo kit=\"3\">"
                             "<PARAM id=\"p3_cutoff\" value=\"1234\"/></tumbalo>";
    restore(blockWithXml(xml));
    EXPECT_EQ(processor.getCurrentKit(), 3);
    EXPECT_EQ(raw("p3_cutoff"), 1234.0f);

    // A length field far beyond the block reads only what is there.
    const juce::String second = "<TUMBALO kit=\"1\"><PARAM id=\"p3_cutoff\" value=\"2345\"/></TUMBALO>";
    // 1 << 30 still fits a positive int, so the field asks for about a gigabyte of text. Kit and
    // cutoff differ from the first block's, which makes this second restore visible.
    restore(blockWithXml(second, kMagic, 1 << 30));
    EXPECT_EQ(processor.getCurrentKit(), 1);
    EXPECT_EQ(raw("p3_cutoff"), 2345.0f);
}

TEST_F(StateTest, PartialAndOddContentsApplyAsFarAsTheyGo)
{
    set("p3_cutoff", 777.0f);
    set("p1_pitch", 99.0f);
    // No child for p3_cutoff: it keeps its value. p1_pitch without a value: its default.
    // Unknown ids are ignored, out-of-range values clamp, no "kit" reads as 0.
    restore(blockWithXml("<TUMBALO><PARAM id=\"p1_pitch\"/><PARAM id=\"nonsense\" value=\"3\"/>"
                         "<PARAM id=\"p2_pitch\" value=\"99999\"/></TUMBALO>"));
    // The missing child and the child without a value are different cases for the same parameter:
    // here p3_cutoff is absent and stays at 777, in the second block below it is present but empty
    // and goes to its default of 9500.
    EXPECT_EQ(raw("p3_cutoff"), 777.0f);
    EXPECT_EQ(raw("p1_pitch"), 48.0f);
    EXPECT_EQ(raw("p2_pitch"), 5000.0f);
    EXPECT_EQ(processor.getCurrentKit(), 0);

    restore(blockWithXml("<TUMBALO kit=\"2\"><PARAM id=\"p3_cutoff\"/></TUMBALO>"));
    EXPECT_EQ(raw("p3_cutoff"), 9500.0f) << "a child without a value restores the default";
    EXPECT_EQ(processor.getCurrentKit(), 2);
}

// A block saved before the pads had strike settings describes strikes none of them shaped: restored
// into an instance whose strike settings were edited, it sounds as saved. A block that has some of
// them leaves the others as they are.
TEST_F(StateTest, ABlockOlderThanTheStrikeSettingsRestoresThemTo0)
{
    set("p3_velPitch", 12.0f);
    set("p5_varLevel", 3.0f);
    set("p3_cutoff", 777.0f);
    restore(blockWithXml("<TUMBALO><PARAM id=\"p1_pitch\" value=\"60\"/></TUMBALO>"));
    EXPECT_EQ(raw("p3_velPitch"), 0.0f);
    EXPECT_EQ(raw("p5_varLevel"), 0.0f);
    // The cutoff is missing from the block just as the strike settings are, yet it keeps its
    // value: the reset to 0 is for the strike settings.
    EXPECT_EQ(raw("p3_cutoff"), 777.0f);
    EXPECT_EQ(raw("p1_pitch"), 60.0f);

    set("p3_velPitch", 12.0f);
    set("p5_varLevel", 3.0f);
    // One strike setting in the block is enough for it to count as one that knows them, so the
    // pitch setting of pad 3, absent here, stays at 12.
    restore(blockWithXml("<TUMBALO><PARAM id=\"p5_varLevel\" value=\"1.5\"/></TUMBALO>"));
    EXPECT_EQ(raw("p3_velPitch"), 12.0f);
    EXPECT_EQ(raw("p5_varLevel"), 1.5f);
}

// The multi-output edition's pad outputs: a new instance plays every pad on the main output, a
// state saved before that choice existed had every pad on its own output and restores so, and the
// stereo edition neither writes the choice nor keeps it.
class MultiOutputStateTest : public testing::Test
{
protected:
    static juce::MemoryBlock save(TumbaloProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }
    static bool restore(TumbaloProcessor& p, const juce::MemoryBlock& block)
    {
        return p.restoreState(block.getData(), static_cast<int>(block.getSize()));
    }
    // Gives the attribute's text, or one of two markers, so that unreadable XML, a missing
    // attribute and an attribute that is present but empty stay three distinct results.
    static juce::String mainOutputPadsOf(const juce::MemoryBlock& block)
    {
        const auto xml = juce::parseXML(textOf(block));
        return xml == nullptr ? "(no xml)" : xml->getStringAttribute("mainOutputPads", "(none)");
    }

    TumbaloProcessor multi { Edition::multiOutput };
    TumbaloProcessor stereo;
};

TEST_F(MultiOutputStateTest, ANewInstanceHasEveryPadOnTheMainOutputAndSavesThat)
{
    // The assignment reads as a bit mask with bit 0 for the first pad; a set bit means an output
    // of its own, so 0 is every pad on the main output.
    EXPECT_EQ(multi.getOutputAssignment().ownOutputs(), 0u);
    EXPECT_EQ(mainOutputPadsOf(save(multi)), "1 2 3 4 5 6 7 8 9 10 11 12");

    // Restored into a new instance, it stays all on the main output (not the older sessions' way).
    TumbaloProcessor other(Edition::multiOutput);
    // Starts the receiving instance from the opposite assignment, so the restore has to move the
    // pads back to the main output.
    other.getOutputAssignment().setAll(true);
    ASSERT_TRUE(restore(other, save(multi)));
    EXPECT_EQ(other.getOutputAssignment().ownOutputs(), 0u);
}

TEST_F(MultiOutputStateTest, AMixedAssignmentRoundTrips)
{
    auto& assignment = multi.getOutputAssignment();
    assignment.setOwnOutput(drum::bassdrum, true);
    assignment.setOwnOutput(drum::snare, true);
    const auto saved = save(multi);
    // The text numbers pads from 1 and lists those on the main output, so pads 0 and 2 in the code
    // are the missing 1 and 3 here.
    EXPECT_EQ(mainOutputPadsOf(saved), "2 4 5 6 7 8 9 10 11 12");

    TumbaloProcessor other(Edition::multiOutput);
    ASSERT_TRUE(restore(other, saved));
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_EQ(other.getOutputAssignment().hasOwnOutput(pad), pad == drum::bassdrum || pad == drum::snare) << pad;
    EXPECT_EQ(save(other), saved);
}

TEST_F(MultiOutputStateTest, AStateWithoutTheAssignmentRestoresEveryPadOnItsOwnOutputAndSavesAsBefore)
{
    // As the multi-output edition saved before the choice existed: parameters and the kit only.
    const auto older = blockWithXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TUMBALO kit=\"2\">"
                                    "<PARAM id=\"p3_cutoff\" value=\"1234\"/></TUMBALO>");
    ASSERT_TRUE(restore(multi, older));
    // With twelve pads this is 0xfff, one set bit for each.
    EXPECT_EQ(multi.getOutputAssignment().ownOutputs(), (1u << drum::kNumPads) - 1u);
    EXPECT_EQ(mainOutputPadsOf(save(multi)), "(none)") << "every pad on its own output is the older form";

    // A refused block changes nothing.
    multi.getOutputAssignment().setOwnOutput(drum::snare, false);
    EXPECT_FALSE(restore(multi, blockWithXml("not xml")));
    EXPECT_FALSE(multi.getOutputAssignment().hasOwnOutput(drum::snare));
}

TEST_F(MultiOutputStateTest, OddPadNumbersAreIgnored)
{
    ASSERT_TRUE(restore(multi, blockWithXml("<TUMBALO mainOutputPads=\" 3 x 0 13 -1 5  2.5 12\"/>")));
    // Of the listed tokens 3, 5 and 12 count, so bits 2, 4 and 11 are cleared: 0xfff becomes
    // 0x7eb. Pad 2 keeps its own output, since "2.5" is not read as 2.
    std::uint32_t expected = (1u << drum::kNumPads) - 1u;
    for (const int onMain : { 3, 5, 12 })
        expected &= ~(1u << (onMain - 1));
    EXPECT_EQ(multi.getOutputAssignment().ownOutputs(), expected);

    // An empty list is not a missing one in meaning, yet both lead to the same assignment.
    ASSERT_TRUE(restore(multi, blockWithXml("<TUMBALO mainOutputPads=\"\"/>")));
    EXPECT_EQ(multi.getOutputAssignment().ownOutputs(), (1u << drum::kNumPads) - 1u) << "none on the main output";
}

TEST_F(MultiOutputStateTest, TheStereoEditionNeitherWritesNorKeepsTheAssignment)
{
    stereo.loadKit(3);
    const auto stereoState = save(stereo);
    EXPECT_EQ(mainOutputPadsOf(stereoState), "(none)");
    stereo.getOutputAssignment().setOwnOutput(drum::snare, true);
    EXPECT_EQ(save(stereo), stereoState);

    // The same kit in both editions leaves the output assignment as the difference between the two
    // states.
    multi.loadKit(3);
    multi.getOutputAssignment().setOwnOutput(drum::snare, true);
    ASSERT_TRUE(restore(stereo, save(multi)));
    EXPECT_EQ(save(stereo), stereoState) << "a multi-output state in the stereo edition saves as the stereo one";
}
