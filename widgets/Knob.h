#pragma once

#include "widgets/GestureCutOff.h"
#include "widgets/KnobMetrics.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace dovrel::widgets
{

// The program's rotary control: a dial with a caption and a value line, bound to a parameter by
// the framework's slider attachment. It is also a modulation destination: it shows a halo and a
// draggable amount ring while modulated and the live modulated position as a dot, accepts
// dropped modulation sources and offers a context menu. Everything to do with the modulation
// matrix goes through hooks its owner installs; the knob knows nothing of the matrix.
class Knob : public juce::Slider, public juce::DragAndDropTarget, public juce::Timer
{
public:
    // Context-menu item ids.
    enum MenuItemId : int
    {
        midiLearnItem = 2,
        resetItem = 3,
        copyItem = 4,
        pasteItem = 5,
        revealItem = 7,
        removeModulationItem = 8,
        firstSourceItem = 101
    };

    Knob (int size, bool bipolar, bool modulated);
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void timerCallback() override;

    // Binds the knob to a parameter, replacing any earlier binding made here.
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void setCaption (const juce::String& newCaption);
    void setShowValue (bool shouldShowValue);
    void setModulated (bool shouldBeModulated);
    // An empty formatter restores the two-decimal default.
    void setValueFormatter (std::function<juce::String (double)> formatter);
    void setSnapToZero (bool enabled, double halfWidth);
    void setModulationPosition (double position);
    void setAcceptsModulationDrops (bool shouldAccept);
    void setModulationSources (const juce::StringArray& names, std::function<void (int)> onAssignSource);
    void setOnSourceDropped (std::function<bool (int)> hook);
    void setOnMidiLearn (std::function<void()> hook);
    void setOnRevealInMatrix (std::function<void()> hook);
    void setExtraMenuItems (std::function<void (juce::PopupMenu&)> hook);
    void setModulationMenuHooks (std::function<juce::String()> describe, std::function<void()> remove);
    void setModulationAmountHooks (std::function<float()> get, std::function<void()> begin,
                                   std::function<void (float)> set, std::function<void()> end);
    void setMidiLearnArmed (bool shouldBeArmed);

    // Highlights the knob for a second.
    void flash();

    // Builds the context menu and shows it asynchronously; the result is handled when chosen.
    void showContextMenu();
    [[nodiscard]] juce::PopupMenu buildContextMenu() const;
    void handleMenuResult (int result);

    // Reads the text as a number (0 when it is none), clamps it into the range and sets it in
    // one host gesture.
    void pasteValueText (const juce::String& text);

    [[nodiscard]] int getKnobSize() const noexcept { return size; }
    [[nodiscard]] bool isBipolar() const noexcept { return bipolar; }
    [[nodiscard]] bool isModulated() const noexcept { return modulated; }
    [[nodiscard]] bool isMidiLearnArmed() const noexcept { return midiLearnArmed; }
    [[nodiscard]] bool isFlashing() const noexcept { return flashing; }
    [[nodiscard]] bool isRingDragging() const noexcept { return ringDragging; }
    [[nodiscard]] bool isDragHovering() const noexcept { return dragHover; }
    [[nodiscard]] float getPulsePhase() const noexcept { return pulsePhase; }
    [[nodiscard]] double getModulationPosition() const noexcept { return modulationPosition; }
    [[nodiscard]] const juce::String& getCaption() const noexcept { return caption; }
    [[nodiscard]] juce::String getValueText() const { return valueFormatter (getValue()); }

    // Dial geometry at the current size: the dial sits centred at the top of the component.
    struct DialGeometry
    {
        float side;
        juce::Point<float> centre;
        float arcDiameter;
        float bodyDiameter;
        float ringDiameter;
    };
    [[nodiscard]] DialGeometry dialGeometry() const noexcept;

    // True within 5 px of the modulation ring.
    [[nodiscard]] bool isOnRing (juce::Point<float> position) const noexcept;

private:
    // The slider's own drag notifications, which the attachment turns into host gestures.
    void startedDragging() override;
    void stoppedDragging() override;

    void watchForCutOff();
    void stopWatchingWhenIdle();
    void endPressAsItStands();
    void startRingDrag (const juce::MouseEvent& event);
    void forwardPressToSlider (const juce::MouseEvent& event);
    void keepAbsoluteDrag();
    void resetToDefault();
    void setValueAsGesture (double newValue);
    void stopTimerWhenIdle();
    [[nodiscard]] bool flashHasExpired() const noexcept;
    [[nodiscard]] bool canDragRing() const noexcept;

    void paintHalo (juce::Graphics& g, const DialGeometry& dial) const;
    void paintBody (juce::Graphics& g, const DialGeometry& dial) const;
    void paintArcs (juce::Graphics& g, const DialGeometry& dial, float valueAngle) const;
    void paintModulation (juce::Graphics& g, const DialGeometry& dial) const;
    void paintPointer (juce::Graphics& g, const DialGeometry& dial, float valueAngle) const;
    void paintTexts (juce::Graphics& g, const DialGeometry& dial) const;

    int size;
    bool bipolar;
    bool modulated;
    bool midiLearnArmed = false;
    bool shiftHeld = false;
    bool showValue = true;
    bool snapToZero = false;
    double snapHalfWidth = 0.5;
    bool acceptsDrops = false;
    bool dragHover = false;
    bool ringDragging = false;
    bool sliderOwnsPress = false;
    bool sliderGestureOpen = false;
    bool flashing = false;
    juce::uint32 flashEnd = 0;
    float pulsePhase = 0.0f;
    float ringStartAmount = 0.0f;
    int ringStartY = 0;
    double modulationPosition = 0.0;
    juce::String caption;
    std::function<juce::String (double)> valueFormatter;
    juce::StringArray sourceNames;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<GestureCutOff> cutOff;

    std::function<bool (int)> onSourceDropped;
    std::function<void (juce::PopupMenu&)> extraMenuItems;
    std::function<void (int)> onAssignSource;
    std::function<juce::String()> describeModulation;
    std::function<void()> onRemoveModulation;
    std::function<float()> getModulationAmount;
    std::function<void()> beginAmountGesture;
    std::function<void (float)> setModulationAmount;
    std::function<void()> endAmountGesture;
    std::function<void()> onMidiLearn;
    std::function<void()> onRevealInMatrix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace dovrel::widgets
