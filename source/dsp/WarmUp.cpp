/*
 * Renders each factory kit through a private Engine into buffers that are then dropped, so only
 * the side effects on memory and caches outlast the call.
 */
#include "dsp/WarmUp.h"

#include "dsp/Engine.h"
#include "kit/FactoryKits.h"

#include <memory>
#include <vector>

namespace drum
{
void warmUpEngine(float sampleRate)
{
    constexpr int kBlock = 512;
    auto engine = std::make_unique<Engine>();
    engine->prepare(sampleRate);
    // One block for the left and one for the right of each pad, with the shared room block last.
    std::vector<float> buffers(static_cast<std::size_t>(2 * kNumPads + 1) * kBlock);
    PadOutputs outputs;
    for (int pad = 0; pad < kNumPads; ++pad)
    {
        outputs.left[pad] = buffers.data() + 2 * pad * kBlock;
        outputs.right[pad] = outputs.left[pad] + kBlock;
    }
    outputs.room = buffers.data() + 2 * kNumPads * kBlock;
    for (int kit = 0; kit < kNumKits; ++kit)
    {
        for (int pad = 0; pad < kNumPads; ++pad)
            engine->pads[pad] = factoryPad(kit, pad);
        // The modulo strikes pads again once each has been struck, until there are as many strikes
        // as voices.
        for (int voice = 0; voice < Engine::kNumVoices; ++voice)
            engine->trigger(voice % kNumPads, 1.0f, 1.0f);
        for (int block = 0; block < 2; ++block)
            engine->render(outputs, kBlock);
    }
}
} // namespace drum
