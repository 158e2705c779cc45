#pragma once

#include "editor/fx/SlideOutChrome.h"
#include "editor/matrix/ParameterGesture.h"
#include "editor/matrix/SourceChip.h"
#include "widgets/BipolarBar.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace kestrix::ui::widgets
{

// One slot of the modulation matrix: the slot number, the source chip (its menu chooses among
// the thirteen sources), the destination drop-down, the amount bar, LIN / EXP and a clear
// button. It follows its slot's parameters whoever changes them, and reports the slot's
// destination while the mouse moves over it. Message thread only.
class RoutingRow : public juce::Component
{
public:
    RoutingRow (juce::AudioProcessorValueTreeState& parameters, int slot);
    ~RoutingRow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Called with the slot's destination index while the mouse moves over the row or any of its
    // children; never for a slot without a destination.
    std::function<void (int)> onHover;

    // Shows the source, dimmed when off, and the amount bar only while there is a source.
    void refreshSource();
    // Shows the amount's current value on the bar, calling nothing.
    void refreshAmount();

    // Shows the source menu on the chip; its result arrives through sourceMenuCallback.
    void showSourceMenu();
    // The thirteen sources with ids 1 to 13 (index + 1), the current one ticked.
    [[nodiscard]] juce::PopupMenu buildSourceMenu() const;
    // What the shown menu calls: it holds only a weak reference to the row, so a result that
    // arrives after the row is gone does nothing.
    [[nodiscard]] static std::function<void (int)> sourceMenuCallback (RoutingRow& row);
    // Item id r writes source r - 1 in one gesture; 0 (the menu was dismissed) writes nothing.
    void handleSourceMenuResult (int result);

    // Empties the slot: source off, amount 0 and destination off, each in a gesture of its own.
    void clearSlot();

    // The destination index the row reports on hover, 0 when the slot has none.
    [[nodiscard]] int hoverDestination() const;

    [[nodiscard]] int getSlot() const noexcept { return slot; }
    [[nodiscard]] SourceChip& getSourceChip() noexcept { return *sourceChip; }
    [[nodiscard]] dovrel::widgets::ChoiceDropdown& getDestinationChoice() noexcept { return *destinationChoice; }
    [[nodiscard]] dovrel::widgets::BipolarBar& getAmountBar() noexcept { return amountBar; }
    [[nodiscard]] dovrel::widgets::SegmentedControl* getCurveControl() noexcept { return curveControl.get(); }
    [[nodiscard]] CrossButton& getClearButton() noexcept { return clearButton; }
    [[nodiscard]] juce::MouseListener& getHoverRelay() noexcept { return *hoverRelay; }
    [[nodiscard]] bool isAmountGestureOpen() const noexcept { return amountGesture.isOpen(); }

    static constexpr int defaultWidth = 704;
    static constexpr int defaultHeight = 88;
    static constexpr int padding = 16;
    static constexpr int slotColumnWidth = 44;
    static constexpr int gap = 8;
    static constexpr int chipWidth = 96;
    static constexpr int destinationWidth = 148;
    static constexpr int controlHeight = 44;
    static constexpr int clearSide = 44;
    static constexpr int curveWidth = 88;
    static constexpr int valueTextFromBarWidth = 148;
    static constexpr int valueTextReserve = 52;

    // Listens to one parameter and posts its callback to the message thread on every change, from
    // whichever thread the change comes.
    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        ParamListener (juce::AudioProcessorParameter& parameter, std::function<void()> callback);
        ~ParamListener() override;

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        juce::AudioProcessorParameter& parameter;
        const std::function<void()> callback;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamListener)
    };

    // Reports the row's destination when the mouse enters or moves over the row or a child.
    class HoverRelay : public juce::MouseListener
    {
    public:
        explicit HoverRelay (RoutingRow& row);

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseEnter (const juce::MouseEvent& event) override;
        void reportHover();

    private:
        RoutingRow& row;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverRelay)
    };

private:
    void addSourceChip();
    void addDestinationChoice();
    void addAmountBar();
    void addCurveControl();
    void addClearButton();
    void addListeners();
    // A refresh posted by a listener: it does nothing once the row is gone.
    [[nodiscard]] std::function<void()> postedRefresh (void (RoutingRow::*refresh)());

    juce::AudioProcessorValueTreeState& parameters;
    const int slot;
    const juce::String slotText;
    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<dovrel::widgets::ChoiceDropdown> destinationChoice;
    dovrel::widgets::BipolarBar amountBar;
    std::unique_ptr<dovrel::widgets::SegmentedControl> curveControl;
    CrossButton clearButton;
    std::unique_ptr<HoverRelay> hoverRelay;
    std::unique_ptr<ParamListener> sourceListener;
    std::unique_ptr<ParamListener> amountListener;

    // The amount bar's open gesture; a row that goes mid-drag ends it.
    matrix::ParameterGesture amountGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};

} // namespace kestrix::ui::widgets
