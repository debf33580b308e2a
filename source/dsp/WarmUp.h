#pragma once

namespace drum
{
// Renders every factory kit at full polyphony on a throwaway engine, at `sampleRate`. Call it where
// the audio is prepared, never on the audio thread: it allocates. The first strike of a session then
// runs code and reads tables already paged in and cached, instead of faulting them in within one
// audio block.
void warmUpEngine(float sampleRate);
} // namespace drum
