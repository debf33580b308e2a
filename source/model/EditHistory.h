#pragma once

#include "model/KitOrigin.h"
#include "model/PadOutputAssignment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The editor's undo and redo. A step is what one edit changed: each parameter's value before and
// after, as the host's normalised value (which restores bit-identical). A gesture on one parameter
// (a knob drag, a typed value, a choice click) is one step; a named action (perform) is one step
// however many parameters it sets. Changes from the host make no steps, and a program change or a
// restored state from the host forgets them all. At most kMaxSteps; never saved with the state.
// Steps are recorded and replayed on the message thread; forget() may come from any thread.
class EditHistory : private juce::AudioProcessorListener
{
public:
    static constexpr std::size_t kMaxSteps = 100;

    // `nameOf` names the step of a gesture on the parameter with this index; a named action that
    // loads a kit also changes `origin`, and one that sends pads to other outputs `outputs`, which
    // its step puts back too.
    EditHistory(juce::AudioProcessor& processor, std::function<juce::String(int parameterIndex)> nameOf,
                KitOrigin& origin, PadOutputAssignment& outputs);
    ~EditHistory() override;

    // Runs `edit` as one step named `name` (nothing is recorded when it changes nothing).
    void perform(const juce::String& name, const std::function<void()>& edit);

    // Forgets every step, at the next use on the message thread. Any thread.
    void forget() noexcept { forgetRequests.fetch_add(1); }

    bool canUndo();
    bool canRedo();
    juce::String undoName(); // the step undo would take back; empty when there is none
    juce::String redoName();
    // Sets each parameter of the step back (or forth), each as a host gesture of its own.
    void undo();
    void redo();

private:
    struct Change
    {
        int index;
        float before, after;
    };
    struct Step
    {
        juce::String name;
        std::vector<Change> changes;
        std::optional<KitOrigin::Memento> originBefore, originAfter; // where the action changed it
        std::optional<std::uint32_t> ownOutputsBefore, ownOutputsAfter;
    };

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;

    bool recording() const;
    void forgetIfAsked();
    std::vector<float> values() const;
    void push(Step step);
    void replay(const Step& step, bool forwards);
    // The pads' outputs are part of the saved state: tells the host it changed.
    void outputsChanged();
    // Takes the last step of `from` back (or forth) and puts it on `to`.
    void move(std::deque<Step>& from, std::deque<Step>& to, bool forwards);

    juce::AudioProcessor& processor;
    std::function<juce::String(int)> nameOf;
    KitOrigin& origin;
    PadOutputAssignment& outputs;
    std::deque<Step> done, undone;
    std::map<int, float> gestureStarts; // parameter index: its value when its gesture began
    int quiet = 0;                      // > 0 while a step is performed or replayed
    std::atomic<unsigned> forgetRequests { 0 };
    unsigned forgetRequestsSeen = 0;
};
