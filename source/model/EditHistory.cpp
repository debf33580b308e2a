/*
 * Records edits as steps of before and after values and plays them back for undo and redo. Steps
 * come in two ways: perform compares snapshots taken around a callback, and the listener callbacks
 * compare a parameter's value at the start and end of its gesture. Both end in push, while undo
 * and redo pass a step between the two stacks through move and replay. The quiet counter keeps the
 * gestures that perform and replay cause from being recorded as steps of their own. Requests to
 * forget are only counted when made, and take effect when an entry point next calls forgetIfAsked.
 */
#include "model/EditHistory.h"

EditHistory::EditHistory(juce::AudioProcessor& owner, std::function<juce::String(int)> namer, KitOrigin& kitOrigin,
                         PadOutputAssignment& padOutputs)
    : processor(owner), nameOf(std::move(namer)), origin(kitOrigin), outputs(padOutputs)
{
    processor.addListener(this);
}

EditHistory::~EditHistory() { processor.removeListener(this); }

bool EditHistory::recording() const
{
    // Gestures on other threads come from a host's program change, which forgets the steps anyway.
    return juce::MessageManager::existsAndIsCurrentThread() && quiet == 0;
}

void EditHistory::forgetIfAsked()
{
    // Only the atomic counter is shared between threads; the containers are touched here, on the
    // message thread. Several requests since the last look are met by one clearing, as the newest
    // count is stored as seen.
    const unsigned requests = forgetRequests.load();
    if (requests == forgetRequestsSeen)
        return;
    forgetRequestsSeen = requests;
    done.clear();
    undone.clear();
    // A gesture still open loses its start value too, so its end finds nothing and makes no step.
    gestureStarts.clear();
}

std::vector<float> EditHistory::values() const
{
    std::vector<float> all;
    for (auto* parameter : processor.getParameters())
        all.push_back(parameter->getValue());
    return all;
}

void EditHistory::push(Step step)
{
    // Testing the after values is enough, because perform sets each before and after pair
    // together.
    if (step.changes.empty() && !step.originAfter && !step.ownOutputsAfter)
        return;
    done.push_back(std::move(step));
    if (done.size() > kMaxSteps)
        done.pop_front();
    // A new edit starts from the present state, so steps undone earlier no longer fit on top of it
    // and can't be redone.
    undone.clear();
}

void EditHistory::perform(const juce::String& name, const std::function<void()>& edit)
{
    // Old steps go before the snapshots are taken, so the edit is recorded onto a history that is
    // already up to date.
    forgetIfAsked();
    const auto before = values();
    const auto originBefore = origin.remember();
    const auto ownOutputsBefore = outputs.ownOutputs();
    // A counter rather than a flag, so that nested calls stay quiet until the outermost one has
    // finished.
    ++quiet;
    edit();
    --quiet;
    const auto after = values();
    const auto originAfter = origin.remember();
    const auto ownOutputsAfter = outputs.ownOutputs();
    Step step { name, {}, {}, {}, {}, {} };
    // The origin is stored only when it changed; otherwise the optionals stay empty and replay
    // leaves the kit's origin alone.
    if (!(originAfter == originBefore))
    {
        step.originBefore = originBefore;
        step.originAfter = originAfter;
    }
    if (ownOutputsAfter != ownOutputsBefore)
    {
        step.ownOutputsBefore = ownOutputsBefore;
        step.ownOutputsAfter = ownOutputsAfter;
        outputsChanged();
    }
    // Position in the snapshot is the parameter index that replay uses. The comparison is exact,
    // so parameters the edit left alone add nothing to the step.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            step.changes.push_back({ static_cast<int>(i), before[i], after[i] });
    forgetIfAsked(); // a host's program change during the edit wins
    push(std::move(step));
}

void EditHistory::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    if (!recording())
        return;
    forgetIfAsked();
    // A second begin without an end replaces the earlier start value.
    if (auto* parameter = processor.getParameters()[index])
        gestureStarts.insert_or_assign(index, parameter->getValue());
}

void EditHistory::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    if (!recording())
        return;
    forgetIfAsked();
    const auto start = gestureStarts.find(index);
    auto* parameter = processor.getParameters()[index];
    if (start == gestureStarts.end() || parameter == nullptr)
        return;
    const float before = start->second, after = parameter->getValue();
    gestureStarts.erase(start);
    // A gesture that returns to its starting value makes no step: from 0.5 to 0.8 and back to 0.5
    // leaves both stacks as they were, so redo stays available.
    if (before != after)
        push({ nameOf(index), { { index, before, after } }, {}, {}, {}, {} });
}

void EditHistory::replay(const Step& step, bool forwards)
{
    ++quiet;
    // Each entry holds an absolute value, not a difference, so the result doesn't depend on what
    // the parameter holds now.
    for (const auto& change : step.changes)
        if (auto* parameter = processor.getParameters()[change.index])
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(forwards ? change.after : change.before);
            parameter->endChangeGesture();
        }
    if (const auto& kit = forwards ? step.originAfter : step.originBefore)
        origin.restore(*kit);
    if (const auto& own = forwards ? step.ownOutputsAfter : step.ownOutputsBefore)
    {
        outputs.setOwnOutputs(*own);
        outputsChanged();
    }
    --quiet;
}

void EditHistory::outputsChanged()
{
    // Not a parameter: without being told, a host would neither save the session nor offer to.
    processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged(true));
}

bool EditHistory::canUndo()
{
    forgetIfAsked();
    return !done.empty();
}

bool EditHistory::canRedo()
{
    forgetIfAsked();
    return !undone.empty();
}

juce::String EditHistory::undoName() { return canUndo() ? done.back().name : juce::String(); }

juce::String EditHistory::redoName() { return canRedo() ? undone.back().name : juce::String(); }

void EditHistory::undo()
{
    forgetIfAsked();
    move(done, undone, false);
}

void EditHistory::redo()
{
    forgetIfAsked();
    move(undone, done, true);
}

void EditHistory::move(std::deque<Step>& from, std::deque<Step>& to, bool forwards)
{
    if (from.empty())
        return;
    // The step changes stacks without going through push, which would clear the redo stack. Moving
    // keeps the total of both stacks the same, so neither can outgrow the limit that push keeps.
    Step step = std::move(from.back());
    from.pop_back();
    replay(step, forwards);
    to.push_back(std::move(step));
}
