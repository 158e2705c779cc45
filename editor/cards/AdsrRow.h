#pragma once

#include "widgets/Knob.h"
#include "widgets/KnobRow.h"

#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace kestrix::ui::widgets
{

// One ADSR quartet as four knobs in a row with, above them, an envelope graph whose four handles
// can be dragged. It shows the graph only (compact), the knobs only, or both. The graph polls the
// parameters at 20 Hz; a missing id leaves its knob unbound and its handle inert.
class AdsrRow : public juce::Component, private juce::Timer
{
public:
    // Handles of the graph, in drawing order.
    enum Handle : int
    {
        noHandle = 0,
        attackHandle,
        decayHandle,
        sustainHandle,
        releaseHandle
    };

    static constexpr int numStages = 4;
    static constexpr float handleReach = 12.0f;

    AdsrRow (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId, const juce::String& decayId,
             const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrRow() override;

    void setKnobLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                        const juce::String& release);
    void setGraphHeightRange (int minimum, int maximum);
    void setCompact (bool shouldBeCompact);
    void setShowGraph (bool shouldShowGraph);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Where the envelope is drawn; empty when the row shows no graph.
    [[nodiscard]] juce::Rectangle<float> graphBounds() const;
    // Attack peak, decay end, sustain end and release end; all (0, 0) without a graph.
    [[nodiscard]] std::array<juce::Point<float>, numStages> envelopePoints() const;
    // The handle a press at the position grabs: the nearest within 12 px, a later one on a tie.
    [[nodiscard]] int handleAt (juce::Point<float> position) const;

    [[nodiscard]] dovrel::widgets::Knob& getKnob (int stage) { return *knobs[(size_t) stage]; }
    [[nodiscard]] dovrel::widgets::KnobRow& getKnobRow() { return *knobRow; }
    [[nodiscard]] bool isCompact() const noexcept { return compact; }
    [[nodiscard]] bool isShowingGraph() const noexcept { return showGraph; }
    [[nodiscard]] int getDragHandle() const noexcept { return dragHandle; }

    // Reads the parameters now, as the timer does.
    void refreshFromParameters();

private:
    void timerCallback() override;
    [[nodiscard]] float shownValue (int stage) const noexcept;
    [[nodiscard]] bool drawsEnvelope() const noexcept;
    void beginGesture (int stage);
    void endGestures();
    void writeValue (int stage, float normalised);

    std::array<juce::RangedAudioParameter*, numStages> parameters {};
    std::array<std::unique_ptr<dovrel::widgets::Knob>, numStages> knobs;
    std::unique_ptr<dovrel::widgets::KnobRow> knobRow;
    std::array<juce::String, numStages> knobLabels { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    std::array<float, numStages> shownValues { -1.0f, -1.0f, -1.0f, -1.0f };
    bool showGraph = true;
    bool compact = false;
    int minGraphHeight = 48;
    int maxGraphHeight = 72;
    int dragHandle = noHandle;
    std::unique_ptr<dovrel::widgets::GestureCutOff> cutOff;
    juce::Point<float> dragStart;
    std::array<float, numStages> dragStartValues {};
    std::array<bool, numStages> gestureOpen {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};

} // namespace kestrix::ui::widgets
