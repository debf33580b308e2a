#include "dsp/Room.h"

#include "dsp/OutputStage.h"

#include <algorithm>
#include <cmath>

namespace drum
{
void Room::prepare(double sampleRate, float roomSize)
{
    // The settings go first: setting the rate ends every glide at them, so the run starts with the
    // room's own settings rather than gliding in from wherever the reverb stood before.
    reverb.setParameters(outputstage::roomSettings(roomSize));
    reverb.setSampleRate(sampleRate);
    reverb.reset();
    ringing = fedSinceLook = false;
    peakSinceLook = 0.0f;
    clock = 0;
}

void Room::setRoomSize(float roomSize) { reverb.setParameters(outputstage::roomSettings(roomSize)); }

void Room::addWet(float* left, float* right, const float* send, int n) noexcept
{
    // The send is mono: both reverb inputs get it, and with no dry level both come back wet.
    constexpr int kChunk = 256;
    float wetLeft[kChunk], wetRight[kChunk];
    for (int done = 0; done < n; done += kChunk)
    {
        const int chunk = std::min(kChunk, n - done);
        std::copy_n(send + done, chunk, wetLeft);
        std::copy_n(send + done, chunk, wetRight);
        process(wetLeft, wetRight, chunk);
        float* l = left + done;
        if (right == nullptr)
        {
            for (int i = 0; i < chunk; ++i)
                l[i] += 0.5f * (wetLeft[i] + wetRight[i]);
            continue;
        }
        float* r = right + done;
        for (int i = 0; i < chunk; ++i)
        {
            l[i] += wetLeft[i];
            r[i] += wetRight[i];
        }
    }
}

void Room::process(float* left, float* right, int n) noexcept
{
    // The room is looked at on a fixed grid of samples counted from preparation, so where a tail
    // ends does not depend on the host's block size.
    constexpr int kLookEvery = 1024;
    constexpr float kLowOutput = 1.0e-5f; // looking through its memory is only worth it when this quiet
    for (int done = 0; done < n;)
    {
        const int chunk = std::min(n - done, kLookEvery - static_cast<int>(clock % kLookEvery));
        float* chunkLeft = left + done;
        float* chunkRight = right + done;
        for (int i = 0; i < chunk && !fedSinceLook; ++i)
            fedSinceLook = chunkLeft[i] != 0.0f;
        reverb.processStereo(chunkLeft, chunkRight, chunk);
        // Fed since the last look, the next look keeps the room whatever its output was.
        for (int i = 0; i < chunk && !fedSinceLook; ++i)
            peakSinceLook = std::max(peakSinceLook, std::max(std::fabs(chunkLeft[i]), std::fabs(chunkRight[i])));
        ringing = ringing || fedSinceLook;
        clock += chunk;
        done += chunk;

        if (clock % kLookEvery != 0)
            continue;
        if (ringing && !fedSinceLook && peakSinceLook < kLowOutput && reverb.largestHeld() < outputstage::kRoomFloor)
        {
            reverb.reset();
            ringing = false;
        }
        fedSinceLook = false;
        peakSinceLook = 0.0f;
    }
}
} // namespace drum
