/*
 * Shows modal alert windows without blocking. The private open creates and shows the window; its
 * caller then adds buttons and text field, and the answer comes later through a callback that gets
 * the pressed button's number. Callers must expect a null window and add nothing then.
 */
#include "gui/Dialogs.h"

juce::AlertWindow* Dialogs::open(const juce::String& title, const juce::String& message,
                                 std::function<void(juce::AlertWindow&, int)> onAnswer)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return nullptr;
    // This destroys the window from two calls ago; the one shown last moves over and stays valid.
    previous = std::move(current);
    current = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon, &owner);
    auto* window = current.get();
    // The callback tests whether the flag still exists, not its value. Holding it weakly lets it
    // vanish together with this object.
    std::weak_ptr<bool> stillHere = alive;
    // The final false keeps the modal manager from deleting the window, which the unique pointers
    // already own.
    window->enterModalState(true, juce::ModalCallbackFunction::create([stillHere, window, onAnswer](int button) {
                                if (stillHere.lock() != nullptr && onAnswer)
                                    onAnswer(*window, button);
                            }),
                            false);
    return window;
}

void Dialogs::tell(const juce::String& title, const juce::String& message)
{
    // An empty callback will do, since open checks it before calling.
    if (auto* window = open(title, message, {}))
        window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
}

void Dialogs::ask(const juce::String& title, const juce::String& message, const juce::String& confirm,
                  std::function<void()> onYes)
{
    auto* window = open(title, message, [onYes](juce::AlertWindow&, int button) {
        if (button == 1)
            onYes();
    });
    if (window == nullptr)
        return;
    // The 1 is the number the callback takes as yes; cancelling gives 0, and nothing runs.
    window->addButton(confirm, 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Abbrechen", 0, juce::KeyPress(juce::KeyPress::escapeKey));
}

void Dialogs::askForText(const juce::String& title, const juce::String& message, const juce::String& initial,
                         const juce::String& confirm, std::function<void(const juce::String&)> onText)
{
    auto* window = open(title, message, [onText](juce::AlertWindow& answered, int button) {
        if (button == 1)
            onText(answered.getTextEditorContents("text"));
    });
    if (window == nullptr)
        return;
    // The name has to match the one the callback uses to read the text back.
    window->addTextEditor("text", initial);
    window->addButton(confirm, 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Abbrechen", 0, juce::KeyPress(juce::KeyPress::escapeKey));
}
