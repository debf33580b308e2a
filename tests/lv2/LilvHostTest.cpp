// The built LV2 bundle in a host of our own on liblilv: found by its URI, its parameters
// reported, its pads sounding from their General MIDI notes, and its state carried over.
#include "LilvHost.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const std::string kUri = TUMBALO_LV2_URI;
const int kPadNotes[] = { 36, 37, 38, 39, 40, 41, 42, 45, 46, 48, 49, 56 };

LilvHost::Instance::Event noteOn(int frame, int note, int velocity = 127)
{
    return { frame, { 0x99, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity) }, {}, 0.0f };
}

LilvHost::Instance::Event parameter(const std::string& id, float value) { return { 0, {}, kUri + ":" + id, value }; }

float peak(const std::vector<float>& samples)
{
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
        const auto out = instance.run(b == 0 ? events : std::vector<LilvHost::Instance::Event> {}, LilvHost::kMaxBlock);
        left.insert(left.end(), out.first.begin(), out.first.end());
    }
    return left;
}
} // namespace

class LilvHostTest : public testing::Test
{
protected:
    LilvHost host { TUMBALO_LV2_DIR };
    const LilvPlugin* plugin = host.find(kUri);
};

TEST_F(LilvHostTest, FindsThePluginAndItsParameters)
{
    ASSERT_NE(plugin, nullptr) << "no plug-in " << kUri << " in " << TUMBALO_LV2_DIR;
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "Tumbalo Oase");
    lilv_node_free(name);
    EXPECT_EQ(host.countParameters(plugin), 339u);
}

TEST_F(LilvHostTest, EveryPadSoundsFromItsGeneralMidiNote)
{
    ASSERT_NE(plugin, nullptr);
    for (int note : kPadNotes)
    {
        LilvHost::Instance instance(host, plugin);
        const auto out = instance.run({ noteOn(100, note) }, LilvHost::kMaxBlock);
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
        EXPECT_EQ(peak(render(instance, { noteOn(0, note) }, 8)), 0.0f) << "note " << note;
    }
}

TEST_F(LilvHostTest, SavedStateRestoredIntoAFreshInstanceSoundsTheSame)
{
    ASSERT_NE(plugin, nullptr);
    const std::vector<LilvHost::Instance::Event> edits = { parameter("p3_pitch", 320.0f),
                                                           parameter("p3_cutoff", 1500.0f), parameter("p3_noise", 0.2f),
                                                           parameter("gain", -3.0f) };
    // The edited instance's state, through lilv's Turtle serialisation.
    std::string saved;
    {
        LilvHost::Instance edited(host, plugin);
        edited.run(edits, LilvHost::kMaxBlock);
        LilvState* state = lilv_state_new_from_instance(plugin, edited.lilv(), host.uridMap(), nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr,
                                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
        ASSERT_NE(state, nullptr);
        char* text = lilv_state_to_string(host.world(), host.uridMap(), host.uridUnmap(), state,
                                          "urn:tumbalo:test-state", nullptr);
        ASSERT_NE(text, nullptr);
        saved = text;
        lilv_free(text);
        lilv_state_free(state);
    }

    LilvHost::Instance restored(host, plugin);
    LilvState* state = lilv_state_new_from_string(host.world(), host.uridMap(), saved.c_str());
    ASSERT_NE(state, nullptr);
    lilv_state_restore(state, restored.lilv(), nullptr, nullptr, 0, host.features());
    lilv_state_free(state);

    LilvHost::Instance editedByHand(host, plugin);
    LilvHost::Instance untouched(host, plugin);
    editedByHand.run(edits, LilvHost::kMaxBlock);
    restored.run({}, LilvHost::kMaxBlock);
    untouched.run({}, LilvHost::kMaxBlock);

    const auto fromState = render(restored, { noteOn(10, 38) }, 6);
    const auto expected = render(editedByHand, { noteOn(10, 38) }, 6);
    const auto defaults = render(untouched, { noteOn(10, 38) }, 6);
    EXPECT_GT(peak(expected), 0.01f);
    EXPECT_EQ(fromState, expected);
    EXPECT_NE(fromState, defaults) << "the edits must change the sound, or the test shows nothing";
}
