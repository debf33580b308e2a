#pragma once

#include "gui/ChoiceButtons.h"
#include "gui/EditorCanvas.h"
#include "kit/PadParamTable.h"
#include "kit/PadParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class TumbaloProcessor;

// The framed panels of the pad's sound: a knob per continuous parameter and a row of buttons per
// choice parameter, laid out from the parameter table, on two pages, bound to one pad at a time.
class KnobArea
{
public:
    // The two pages: the sound of a full strike ("Klang"), and what velocity and chance do to each
    // strike ("Dynamik"). The filter, amplifier and output stay on both.
    enum class Page
    {
        sound,
        strike
    };

    KnobArea(TumbaloProcessor& processor, EditorCanvas& canvas);

    // Puts the rows, knobs and notes on the canvas.
    void addControls();
    // At the design size, like every control on the canvas.
    void layout();
    // Shows the panels of `page`, with their knobs, rows and frames, and hides the rest.
    void showPage(Page page);
    // The knobs and rows edit `pad` from now on.
    void bind(int pad);

private:
    friend class TumbaloEditorTestAccess; // the tests drive the knobs and rows as a user would

    struct Knob
    {
        drum::PadParam param;
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    void addKnob(drum::PadParam param);
    ChoiceButtons& rowFor(drum::PadParam param);
    void layoutPanel(int index);

    TumbaloProcessor& processorRef;
    EditorCanvas& content;
    ChoiceButtons wave1Buttons, wave2Buttons, noiseTypeButtons, filterTypeButtons, groupButtons;
    juce::Label groupCaption;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::array<juce::Label, drum::kNumPanels> panelNotes; // used by the panels that have a note

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KnobArea)
};
