#include "plugin/Room.h"

#include "plugin/OutputStage.h"

#include <algorithm>
#include <cmath>

void Room::prepare(double sampleRate, float roomSize)
{
    outputstage::prepareRoom(reverb, sampleRate, roomSize);
    ringing = fedSinceLook = false;
    peakSinceLook = 0.0f;
    clock = 0;
}

void Room::setRoomSize(float roomSize) { reverb.setParameters(outputstage::roomSettings(roomSize)); }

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
        for (int i = 0; i < chunk; ++i)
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
