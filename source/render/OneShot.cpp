#include "render/OneShot.h"

#include "dsp/OfflineStrike.h"
#include "dsp/Room.h"
#include "render/SongRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace oneshot
{
namespace
{
// A voice ends by itself within 12 s; this bound only guards the loop.
constexpr double kMaxVoiceSeconds = 13.0;

// Runs the room over the send and then over silence until it has been quiet for a while; returns
// where the sound ends: after the last sample above the quiet level, or at the voice's end.
long long addRoom(std::vector<float>& left, std::vector<float>& right, std::vector<float>& send, const Setup& setup)
{
    drum::Room room;
    room.prepare(setup.sampleRate, setup.roomSize);

    const auto voiceLength = static_cast<long long>(left.size());
    const auto quietWindow = songrender::samplePosition(songrender::kQuietSeconds, setup.sampleRate);
    const auto longest = voiceLength + songrender::samplePosition(kMaxRoomTailSeconds, setup.sampleRate);
    constexpr int kChunk = 4096;
    long long lastLoud = -1;
    for (long long start = 0; start < longest; start += kChunk)
    {
        const int n = static_cast<int>(std::min<long long>(kChunk, longest - start));
        if (static_cast<long long>(left.size()) < start + n)
        {
            left.resize(static_cast<std::size_t>(start + n), 0.0f);
            right.resize(static_cast<std::size_t>(start + n), 0.0f);
            send.resize(static_cast<std::size_t>(start + n), 0.0f);
        }
        const auto at = static_cast<std::size_t>(start);
        room.addWet(left.data() + at, right.data() + at, send.data() + at, n);
        for (int i = 0; i < n; ++i)
        {
            const auto index = static_cast<std::size_t>(start + i);
            if (std::fabs(left[index]) >= songrender::kQuietLevel || std::fabs(right[index]) >= songrender::kQuietLevel)
                lastLoud = start + i;
        }
        if (start + n >= voiceLength && start + n - (lastLoud + 1) >= quietWindow)
            break;
    }
    return std::max(voiceLength, lastLoud + 1);
}
} // namespace

juce::AudioBuffer<float> render(const drum::PadParams& params, const Setup& setup)
{
    const juce::ScopedNoDenormals noDenormals; // the floating-point mode the processor renders in
    drum::StrikeSetup strike;
    strike.sampleRate = static_cast<float>(setup.sampleRate);
    strike.velocity = setup.velocity;
    strike.seed = setup.seed;
    std::vector<float> left, right, send;
    drum::renderStrike(params, strike, static_cast<long>(kMaxVoiceSeconds * setup.sampleRate),
                       [&](float l, float r, float room, const drum::Voice&) {
                           left.push_back(l);
                           right.push_back(r);
                           send.push_back(room);
                       });

    const long long length = setup.withRoom ? addRoom(left, right, send, setup) : static_cast<long long>(left.size());
    juce::AudioBuffer<float> audio(2, static_cast<int>(length));
    audio.copyFrom(0, 0, left.data(), static_cast<int>(length));
    audio.copyFrom(1, 0, right.data(), static_cast<int>(length));
    return audio;
}
} // namespace oneshot
