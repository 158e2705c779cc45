#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kestrix::ui::widgets
{

// The 13 modulation source ids and chip labels in matrix source order (index = the choice index
// of "mod" + N + "Source"; 0 is "off").
[[nodiscard]] const juce::StringArray& modulationSourceIds();
[[nodiscard]] const juce::StringArray& modulationSourceChipLabels();

// The palette colour of a source id, read now; an id not in the table gets accent.primary.
[[nodiscard]] juce::Colour sourceColourForId (const juce::String& sourceId);

// "velocity" .. "beatPhase" give 1 .. 12; anything else (including "off") gives 0.
[[nodiscard]] int sourceIndexForId (const juce::String& sourceId);

// The rounded index of a choice parameter, -1 when the id names none.
[[nodiscard]] int choiceIndexOf (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// One destination of the chip's "Assign" menu.
struct AssignTarget
{
    int itemId;
    int destination;
    const char* text;
};

[[nodiscard]] const std::array<AssignTarget, 20>& sourceChipAssignTargets();

// Routes the source into the destination among matrix slots 1 to 4: a slot with the destination
// takes the source (and 0.35 when its amount is none), else the first slot without a source
// becomes the route. False, with nothing written, unless both indices are above 0 and a slot
// could take it.
bool assignSourceToDestination (juce::AudioProcessorValueTreeState& tree, int source, int destination);

// The chip that stands for one modulation source: a coloured dot, the label and, when
// draggable, a grip. Dragged onto a knob it routes its source there (the drag description is the
// source id); clicked, or activated with Return or Space, it runs its owner's activation or,
// bound to a parameter tree, offers the "Assign" menu.
class SourceChip : public juce::Component
{
public:
    SourceChip (const juce::String& sourceId, const juce::String& label);
    ~SourceChip() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // The focus ring is drawn by paint.
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    void setSource (const juce::String& newSourceId, const juce::String& newLabel, bool shouldBeDimmed);
    void setDraggable (bool shouldBeDraggable);
    void setDimmed (bool shouldBeDimmed);
    void setOnActivate (std::function<void()> callback);
    void setParameterTree (juce::AudioProcessorValueTreeState* newTree);

    // The activation: the owner's callback when set, else the "Assign" menu when bound.
    void showAssignMenu();

    // The "Assign" menu: a header and the twenty destinations.
    [[nodiscard]] juce::PopupMenu buildAssignMenu() const;

    // What the shown menu calls with its result: it holds only a weak reference to the chip, so
    // a result arriving after the chip is gone does nothing.
    [[nodiscard]] static std::function<void (int)> assignMenuCallback (SourceChip& chip);

    // Routes the chip's source to the chosen destination; 0 (dismissed) or an unbound chip does
    // nothing.
    void handleAssignMenuResult (int result);

    [[nodiscard]] const juce::String& getSourceId() const noexcept { return sourceId; }
    [[nodiscard]] const juce::String& getLabel() const noexcept { return label; }
    [[nodiscard]] bool isDimmed() const noexcept { return dimmed; }
    [[nodiscard]] bool isDraggable() const noexcept { return draggable; }
    [[nodiscard]] bool isHovered() const noexcept { return hovered; }
    [[nodiscard]] bool isPressed() const noexcept { return pressed; }
    [[nodiscard]] bool hasDragStarted() const noexcept { return dragStarted; }
    [[nodiscard]] juce::AudioProcessorValueTreeState* getParameterTree() const noexcept { return tree; }

    // What a drag of this chip carries to the knob it is dropped on: the source id as text.
    [[nodiscard]] juce::var dragDescription() const { return juce::var (sourceId); }

    // The dot's colour, from the id and the palette as it is now.
    [[nodiscard]] juce::Colour getDotColour() const { return sourceColourForId (sourceId); }

    // The width that shows the whole label beside the dot (and the grip when draggable).
    [[nodiscard]] int getWidthForLabel() const;

    static constexpr int defaultWidth = 156;
    static constexpr int defaultHeight = 44;

private:
    void activate();
    void describeForAccessibility();
    void paintDot (juce::Graphics& g, float left, float centreY) const;
    void paintGrip (juce::Graphics& g, float left, float centreY) const;
    [[nodiscard]] juce::Colour labelColour() const;
    [[nodiscard]] juce::Colour markColour (juce::Colour colour) const;

    juce::String sourceId;
    juce::String label;
    bool dimmed = false;
    bool draggable = true;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool dragStarted = false;
    bool hovered = false;
    bool pressed = false;
    std::function<void()> onActivate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};

} // namespace kestrix::ui::widgets
