#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Where a part of the editor tells the user something: a title and a message, in the editor's words.
using TellUser = std::function<void(const juce::String& title, const juce::String& message)>;

// The editor's message boxes and questions, asynchronous, in its look and feel. Owns its windows,
// so none outlives the editor; without a screen (a host rendering offline) nothing is shown.
class Dialogs
{
public:
    explicit Dialogs(juce::Component& parent) : owner(parent) {}
    ~Dialogs() { *alive = false; }

    void tell(const juce::String& title, const juce::String& message);
    // `onYes` runs when the user confirms.
    void ask(const juce::String& title, const juce::String& message, const juce::String& confirm,
             std::function<void()> onYes);
    // `onText` gets what the user typed, when confirmed.
    void askForText(const juce::String& title, const juce::String& message, const juce::String& initial,
                    const juce::String& confirm, std::function<void(const juce::String&)> onText);

private:
    // A new window, shown modally; its answer goes to `onAnswer` (1: confirmed).
    juce::AlertWindow* open(const juce::String& title, const juce::String& message,
                            std::function<void(juce::AlertWindow&, int)> onAnswer);

    juce::Component& owner;
    // The window shown last and the one before: a question asked from another's answer replaces
    // it while its answer still runs, so that one lives on until the next.
    std::unique_ptr<juce::AlertWindow> current, previous;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // answers after this is gone go nowhere
};
