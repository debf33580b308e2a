#pragma once

class TumbaloProcessor;

// The processor the plug-in's factory function last made on this thread, handed over once (null if
// none since the last call): how glue beside a framework's wrapper finds the processor behind the
// wrapper's instance, which it made on the caller's thread.
TumbaloProcessor* takeCreatedProcessor();
