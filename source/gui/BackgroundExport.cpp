/*
 * Hands one job at a time to a worker thread and posts its result back to the message thread,
 * guarded by a shared flag that outlives the object.
 */
#include "gui/BackgroundExport.h"

BackgroundExport::~BackgroundExport()
{
    *alive = false;
    stopThread(30000);
}

bool BackgroundExport::start(Work work, Done done)
{
    if (isThreadRunning())
        return false;
    pending = std::move(work);
    whenDone = std::move(done);
    startThread();
    return true;
}

void BackgroundExport::run()
{
    auto result = pending([this] { return threadShouldExit(); });
    // The closure owns its copies of flag, callback and result, so it reads no member once it is
    // posted.
    juce::MessageManager::callAsync([stillHere = alive, done = whenDone, result = std::move(result)] {
        if (*stillHere)
            done(result);
    });
}
