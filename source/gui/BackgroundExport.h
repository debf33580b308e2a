#pragma once

#include "render/KitExport.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// Runs one export at a time on a thread of its own, away from the message and audio threads, so
// the editor stays responsive. The result comes back on the message thread, unless this object is
// gone by then; going, it asks a running export to stop after the pad at hand and waits for it.
class BackgroundExport : private juce::Thread
{
public:
    using Work = std::function<kitexport::Result(const std::function<bool()>& stopRequested)>;
    using Done = std::function<void(const kitexport::Result&)>;

    BackgroundExport() : juce::Thread("Tumbalo Oase export") {}
    ~BackgroundExport() override;

    bool isBusy() const { return isThreadRunning(); }
    // False, and nothing started, while an export still runs.
    bool start(Work work, Done done);

private:
    void run() override;

    Work pending;
    Done whenDone;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // read and written on the message thread only
};
