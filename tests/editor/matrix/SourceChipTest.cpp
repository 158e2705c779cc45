/*
 * Tests a modulation-source chip. The tests cover how mouse and key input turn into activations or
 * drags, the assign menu it builds, what a chosen menu item writes into the processor's matrix
 * slots, and the id, label, colour and index tables it shares with other widgets. play attaches a
 * counting activation callback, calls one input handler on the chip directly and detaches the
 * callback again, so each row measures only its own input. Writes go through the tree given to
 * setParameterTree, and a HostRecorder checks that they sit inside balanced gestures. Menu results
 * arrive through a callable from assignMenuCallback, which may outlive the chip or its binding.
 */
#include "MatrixTestSupport.h"

#include "editor/matrix/SourceChip.h"
#include "ui/theme/Palette.h"
#include "widgets/ModulationSource.h"

using kestrix::ui::widgets::SourceChip;
using matrixtest::Slot;

namespace
{
// The forms of input that play can feed into a chip.
enum class Input
{
    click,
    rightClick,
    returnKey,
    spaceKey,
    escapeKey,
    letterKey,
    pressDragRelease
};

// activations counts onActivate calls; consumed is keyPressed's return value and stays false for
// the mouse inputs.
struct ChipInputResult
{
    int activations;
    bool consumed;
};

// Handlers are called directly, with events built by mouseAt at the chip's centre in its own
// coordinates, so no window or real mouse is needed.
ChipInputResult play (SourceChip& chip, Input input)
{
    int activations = 0;
    chip.setOnActivate ([&activations]
                        { ++activations; });
    bool consumed = false;
    const auto centre = chip.getLocalBounds().getCentre().toFloat();
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    switch (input)
    {
        case Input::click:
            chip.mouseDown (matrixtest::mouseAt (chip, centre));
            chip.mouseUp (matrixtest::mouseAt (chip, centre));
            break;
        case Input::rightClick:
            chip.mouseDown (matrixtest::mouseAt (chip, centre, rightButton));
            chip.mouseUp (matrixtest::mouseAt (chip, centre, rightButton));
            break;
        case Input::returnKey: consumed = chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
        case Input::spaceKey: consumed = chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); break;
        case Input::escapeKey: consumed = chip.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        case Input::letterKey: consumed = chip.keyPressed (juce::KeyPress ('a')); break;
        // The pointer moves 40 pixels right between press and release.
        case Input::pressDragRelease:
            chip.mouseDown (matrixtest::mouseAt (chip, centre));
            chip.mouseDrag (matrixtest::mouseAt (chip, centre + juce::Point<float> (40.0f, 0.0f)));
            chip.mouseUp (matrixtest::mouseAt (chip, centre + juce::Point<float> (40.0f, 0.0f)));
            break;
    }

    // Detached before returning, because the callback captures the local counter by reference.
    chip.setOnActivate (nullptr);
    return { activations, consumed };
}

// A drag container standing in for the editor, with the chip inside it.
struct DragContainer : juce::Component, juce::DragAndDropContainer
{
    // The chip is a child of this component, so a chip looking for an enclosing drag container
    // finds it.
    DragContainer()
    {
        setSize (400, 120);
        addAndMakeVisible (chip);
        chip.setTopLeftPosition (20, 20);
    }

    SourceChip chip { "lfo1", "LFO 1" };
};
} // namespace

TEST (SourceChip, InputAgainstActivation)
{
    struct Row
    {
        const char* name;
        Input input;
        bool draggable;
        ChipInputResult expected;
    };
    // Left clicks activate whether or not the chip is draggable. Right click, Escape and letters
    // do nothing. Return and Space activate and are consumed. Outside a container,
    // press-drag-release still counts as a click. Every row must leave the chip unpressed and with
    // no drag in progress.
    const Row rows[] = {
        { "click", Input::click, true, { 1, false } },
        { "click on a fixed chip", Input::click, false, { 1, false } },
        { "right click", Input::rightClick, true, { 0, false } },
        { "Return", Input::returnKey, true, { 1, true } },
        { "Space", Input::spaceKey, false, { 1, true } },
        { "Escape", Input::escapeKey, true, { 0, false } },
        { "a letter", Input::letterKey, true, { 0, false } },
        { "press, drag and release without a drag container", Input::pressDragRelease, true, { 1, false } },
        { "press, drag and release on a fixed chip", Input::pressDragRelease, false, { 1, false } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        SourceChip chip ("lfo1", "LFO 1");
        chip.setDraggable (row.draggable);
        const auto result = play (chip, row.input);
        EXPECT_EQ (result.activations, row.expected.activations);
        EXPECT_EQ (result.consumed, row.expected.consumed);
        EXPECT_FALSE (chip.isPressed());
        EXPECT_FALSE (chip.hasDragStarted());
    }
}

// The framework starts the drag itself only from a mouse source that is really dragging, which
// needs a window on the desktop; here the chip's side is checked: it hands its container the
// source id, and the release after a drag does not activate.
TEST (SourceChip, DraggingInAContainerHandsOverTheSourceIdAndDoesNotActivate)
{
    struct Row
    {
        const char* name;
        bool draggable;
        bool inContainer;
        bool dragStarts;
        int activations;
    };
    // Only a draggable chip inside a container starts a drag after the first 30-pixel move, and
    // then the release does not activate; in every other row the release activates once.
    const Row rows[] = {
        { "draggable chip in a container", true, true, true, 0 },
        { "fixed chip in a container", false, true, false, 1 },
        { "draggable chip without a container", true, false, false, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        DragContainer container;
        SourceChip loose ("lfo1", "LFO 1");
        // loose is never added to the container, so it has no drag container above it.
        auto& chip = row.inContainer ? container.chip : loose;
        chip.setDraggable (row.draggable);
        int activations = 0;
        chip.setOnActivate ([&activations]
                            { ++activations; });

        const auto centre = chip.getLocalBounds().getCentre().toFloat();
        chip.mouseDown (matrixtest::mouseAt (chip, centre));
        chip.mouseDrag (matrixtest::mouseAt (chip, centre + juce::Point<float> (30.0f, 0.0f)));
        EXPECT_EQ (chip.hasDragStarted(), row.dragStarts);
        chip.mouseDrag (matrixtest::mouseAt (chip, centre + juce::Point<float> (60.0f, 0.0f)));
        chip.mouseUp (matrixtest::mouseAt (chip, centre + juce::Point<float> (60.0f, 0.0f)));

        EXPECT_EQ (activations, row.activations);
        // Release ends the drag, so the started flag is reset in all three rows.
        EXPECT_FALSE (chip.hasDragStarted());
        EXPECT_EQ (chip.dragDescription().toString(), "lfo1");
        // The description is the plain id, and "lfo1" sits at index 5 of modulationSourceIds,
        // which is the source value a knob takes from a drop.
        EXPECT_EQ (dovrel::widgets::modulationSourceIndex (chip.dragDescription()), 5) << "what a knob reads from it";
    }
}

TEST (SourceChip, AssignMenuModel)
{
    SourceChip chip ("lfo1", "LFO 1");
    // A header naming the chip's label comes first, then twenty destinations with item ids 101 to
    // 120.
    EXPECT_EQ (matrixtest::menuRows (chip.buildAssignMenu()),
               (std::vector<std::string> { "header: Assign LFO 1", "101 OSC 1 DCW", "102 OSC 2 DCW", "103 OSC 2 detune",
                                           "104 OSC 1 level", "105 OSC 2 level", "106 Filter cutoff", "107 Filter resonance",
                                           "108 Filter envelope", "109 Drive", "110 Sub level", "111 Noise level",
                                           "112 LFO 1 rate", "113 LFO 1 depth", "114 Output", "115 PD morph",
                                           "116 Reese beat", "117 Reese spread", "118 Phase mix", "119 Phase notch",
                                           "120 Feedback" }));

    const auto menu = chip.buildAssignMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        EXPECT_TRUE (it.getItem().isEnabled);
        EXPECT_FALSE (it.getItem().isTicked);
    }
}

TEST (SourceChip, AssignMenuResults)
{
    struct Row
    {
        const char* name;
        std::vector<Slot> before;
        int result;
        std::vector<std::string> expectedWrites;
    };
    // Item 106 writes destination 1 and item 120 writes destination 28. Only slots 1 to 4 are
    // searched. A slot already routed to the chosen destination is reused by rewriting its source
    // alone, so its 0.6 amount stays. Otherwise the first free slot gets source 5, the destination
    // and amount 0.35. With slots 1 to 4 all used, nothing is written. Result 0, a dismissed menu,
    // and an unknown id write nothing.
    const Row rows[] = {
        { "dismissed", {}, 0, {} },
        { "Filter cutoff on an empty matrix", {}, 106, { "mod1Source = 5", "mod1Dest = 1", "mod1Amount = 0.35" } },
        { "Feedback after two used slots", { { 1, 2, 0.5f }, { 2, 3, 0.5f } }, 120, { "mod3Source = 5", "mod3Dest = 28", "mod3Amount = 0.35" } },
        { "slot 3 already routes another source into cutoff at 0.6", { { 1, 2, 0.5f }, {}, { 2, 1, 0.6f } }, 106, { "mod3Source = 5" } },
        { "slots 1 to 4 in use, none into cutoff: nothing although 5 to 8 are free",
          { { 1, 2, 0.5f }, { 2, 3, 0.5f }, { 3, 4, 0.5f }, { 4, 5, 0.5f } },
          106,
          {} },
        { "cutoff only in slot 6: not seen, the first free slot of 1 to 4 takes it", { { 1, 2, 0.5f }, {}, {}, {}, {}, { 2, 1, 0.6f } }, 106, { "mod2Source = 5", "mod2Dest = 1", "mod2Amount = 0.35" } },
        { "an id no row has", {}, 99, {} },
    };

    // One processor serves every row; setSlots resets the matrix before each row.
    KestrixAudioProcessor processor;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        matrixtest::setSlots (processor, row.before);
        SourceChip chip ("lfo1", "LFO 1");
        chip.setParameterTree (&processor.parameters);
        matrixtest::HostRecorder recorder (processor);

        // Calls the result handler directly with the row's item id, as the menu would when it
        // closes.
        SourceChip::assignMenuCallback (chip) (row.result);

        EXPECT_EQ (recorder.writes(), row.expectedWrites);
        EXPECT_TRUE (recorder.gesturesBalanced());
        EXPECT_TRUE (recorder.everyWriteInAGesture());
    }
}

TEST (SourceChip, LateMenuResultsWriteNothing)
{
    KestrixAudioProcessor processor;
    matrixtest::setSlots (processor, {});
    matrixtest::HostRecorder recorder (processor);

    auto chip = std::make_unique<SourceChip> ("lfo1", "LFO 1");
    chip->setParameterTree (&processor.parameters);
    // The callable is taken while the chip exists and invoked only after the chip is gone.
    auto afterDeletion = SourceChip::assignMenuCallback (*chip);
    chip.reset();
    afterDeletion (106);

    SourceChip unbound ("lfo1", "LFO 1");
    unbound.setParameterTree (&processor.parameters);
    auto afterUnbinding = SourceChip::assignMenuCallback (unbound);
    unbound.setParameterTree (nullptr);
    afterUnbinding (106);

    // A chip for the "off" source writes nothing even with a tree bound.
    SourceChip off ("off", "OFF");
    off.setParameterTree (&processor.parameters);
    SourceChip::assignMenuCallback (off) (106);

    EXPECT_TRUE (recorder.events.empty());
}

TEST (SourceChip, UnboundChipWithoutCallbackIgnoresActivation)
{
    SourceChip chip ("lfo1", "LFO 1");
    chip.showAssignMenu(); // neither callback nor tree: nothing is shown
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    // Return is still reported as consumed even though nothing is shown.
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST (SourceChip, TablesAndColours)
{
    using namespace kestrix::ui::widgets;
    using kestrix::ui::theme::Palette;

    // Ids and labels are parallel lists of thirteen entries in source-index order.
    EXPECT_EQ (modulationSourceIds().joinIntoString (","),
               "off,velocity,key,modwheel,aftertouch,lfo1,dcw1Env,dcw2Env,filterEnv,ampEnv,noteRandom,smoothRandom,beatPhase");
    EXPECT_EQ (modulationSourceChipLabels().joinIntoString (","), "OFF,VEL,KEY,MWHL,AT,LFO 1,DCW 1,DCW 2,FENV,AENV,NRND,SRND,BEAT");

    // Several sources share a colour. Ids not in the table, including "LFO1" in the wrong case,
    // fall back to accentPrimary.
    const std::pair<const char*, juce::Colour*> colours[] = {
        { "off", &Palette::accentPrimary },
        { "velocity", &Palette::sourceVelocity },
        { "key", &Palette::sourceKey },
        { "modwheel", &Palette::sourceModwheel },
        { "aftertouch", &Palette::sourceAftertouch },
        { "lfo1", &Palette::sourceLfo1 },
        { "dcw1Env", &Palette::sourceDcw1 },
        { "dcw2Env", &Palette::sourceDcw2 },
        { "filterEnv", &Palette::sourceKey },
        { "ampEnv", &Palette::sourceVelocity },
        { "noteRandom", &Palette::sourceAftertouch },
        { "smoothRandom", &Palette::sourceModwheel },
        { "beatPhase", &Palette::sourceLfo1 },
        { "LFO1", &Palette::accentPrimary },
        { "", &Palette::accentPrimary },
    };
    for (const auto& [id, colour] : colours)
        EXPECT_EQ (sourceColourForId (id), *colour) << id;

    // The index is the position in modulationSourceIds. An unmatched id, including a case
    // mismatch, gives 0, the same index as "off".
    for (int index = 0; index < 13; ++index)
        EXPECT_EQ (sourceIndexForId (modulationSourceIds()[index]), index);
    EXPECT_EQ (sourceIndexForId ("Velocity"), 0);
    EXPECT_EQ (sourceIndexForId ("nothing"), 0);

    KestrixAudioProcessor processor;
    // choiceIndexOf gives the choice index of a choice parameter, here 34, and -1 for a non-choice
    // parameter or a missing id.
    matrixtest::setPlain (processor, "mod2Dest", 34.0f);
    EXPECT_EQ (choiceIndexOf (processor.parameters, "mod2Dest"), 34);
    EXPECT_EQ (choiceIndexOf (processor.parameters, "filterCutoff"), -1);
    EXPECT_EQ (choiceIndexOf (processor.parameters, "missing"), -1);
}

TEST (SourceChip, SettersAndAccessibility)
{
    SourceChip chip ("lfo1", "LFO 1");
    EXPECT_EQ (chip.getWidth(), 156);
    EXPECT_EQ (chip.getHeight(), 44);
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getTitle(), "LFO 1");
    EXPECT_EQ (chip.getDescription(), "Drag to a destination, or press Return to choose a modulation destination.");

    // Turning off dragging swaps the description for the picker wording, and setSource keeps that
    // wording.
    chip.setDraggable (false);
    EXPECT_EQ (chip.getDescription(), "Choose a modulation source.");
    chip.setSource ("dcw2Env", "DCW 2", false);
    EXPECT_EQ (chip.getTitle(), "DCW 2");
    EXPECT_EQ (chip.getDescription(), "Choose a modulation source.");
    EXPECT_EQ (chip.getDotColour(), kestrix::ui::theme::Palette::sourceDcw2);

    chip.setDimmed (true);
    EXPECT_TRUE (chip.isDimmed());
    // Hover follows enter and exit directly, even while the chip is dimmed.
    chip.mouseEnter (matrixtest::mouseAt (chip, {}));
    EXPECT_TRUE (chip.isHovered());
    chip.mouseExit (matrixtest::mouseAt (chip, {}));
    EXPECT_FALSE (chip.isHovered());
}
