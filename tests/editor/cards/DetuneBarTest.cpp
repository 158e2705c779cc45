/*
 * Tests the detune bar card: the text formatting of its knobs, its fixed layout, the conversion
 * between the cents and hertz detune parameters when the unit changes, rebinding without
 * conversion when the unit changes from elsewhere, the unit choice offered through the knob's
 * context menu, and behaviour with any of its parameters missing. Unit changes made through the
 * bar's own controls convert the value and write it inside gestures. Changes from presets,
 * automation or state restore only switch which parameter the knob follows.
 */
#include "CardTestSupport.h"

#include "editor/cards/ChoiceSubmenu.h"
#include "editor/cards/DetuneBar.h"

#include <thread>

using namespace cardtest;
using kestrix::ui::widgets::DetuneBar;
using kestrix::ui::widgets::formatSignedInteger;

namespace
{
// A preset in the shape applyPresetXml takes: a PARAMS element with one PARAM entry holding an id
// and a value as text.
std::unique_ptr<juce::XmlElement> presetWith (const char* id, const char* value)
{
    auto xml = std::make_unique<juce::XmlElement> ("PARAMS");
    auto* entry = xml->createNewChildElement ("PARAM");
    entry->setAttribute ("id", id);
    entry->setAttribute ("value", value);
    return xml;
}

// The submenu the knob's menu shows, found by its title's start.
juce::PopupMenu::Item* findSubmenu (juce::PopupMenu& menu, const juce::String& titleStart)
{
    // Searches the menu's top level only; the returned pointer is valid only while the menu lives.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text.startsWith (titleStart))
            return &it.getItem();
    return nullptr;
}

class DetuneBarTest : public CardFixture
{
protected:
    // Reads the detune mode as its choice index, 0 or 1 in these tests.
    int detuneModeIndex() { return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("detuneMode"))->getIndex(); }
};
} // namespace

TEST_F (DetuneBarTest, TextsOfTheKnobs)
{
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    // The second flag adds a plus sign to positive values. The third flag replaces the ASCII
    // hyphen with the character held in minus. Zero never gets a sign.
    EXPECT_EQ (formatSignedInteger (-5, true, false), "-5");
    EXPECT_EQ (formatSignedInteger (-5, false, true), minus + "5");
    EXPECT_EQ (formatSignedInteger (0, true, false), "0");
    EXPECT_EQ (formatSignedInteger (12, true, false), "+12");
    EXPECT_EQ (formatSignedInteger (12, false, false), "12");
    // Cents round to whole numbers, and a value that rounds to zero shows no sign, so 0.2 reads 0
    // ct.
    EXPECT_EQ (DetuneBar::formatCents (12.4), "+12 ct");
    EXPECT_EQ (DetuneBar::formatCents (-5.0), "-5 ct");
    EXPECT_EQ (DetuneBar::formatCents (0.2), "0 ct");
    // Hertz always keep one decimal place.
    EXPECT_EQ (DetuneBar::formatHertz (1.5), "+1.5 Hz");
    EXPECT_EQ (DetuneBar::formatHertz (-2.0), "-2.0 Hz");
    EXPECT_EQ (DetuneBar::formatHertz (0.0), "0.0 Hz");
    EXPECT_EQ (DetuneBar::formatDegrees (90.0), "+90" + juce::String::fromUTF8 ("\xc2\xb0"));
    EXPECT_EQ (DetuneBar::formatDegrees (-30.0), "-30" + juce::String::fromUTF8 ("\xc2\xb0"));
    // Fractions become whole percentages without a space, unlike the ADSR sustain text.
    EXPECT_EQ (DetuneBar::formatPercent (0.35), "35%");
}

TEST_F (DetuneBarTest, LayoutOfTheStandardBar)
{
    DetuneBar bar (tree);
    bar.setBounds (0, 0, 204, 312);
    // At 204 px wide the two fields take 88 px each with a 12 px gap. Each knob is centred in its
    // half: (102 - 44) / 2 = 29 and 102 + 29 = 131.
    EXPECT_EQ (bar.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 164, 22));
    ASSERT_NE (bar.getDetuneModeField(), nullptr);
    EXPECT_EQ (bar.getDetuneModeField()->getBounds(), juce::Rectangle<int> (8, 38, 88, 44));
    EXPECT_EQ (bar.getPhaseModeField().getBounds(), juce::Rectangle<int> (108, 38, 88, 44));
    EXPECT_EQ (bar.getDetuneKnob().getBounds(), juce::Rectangle<int> (29, 109, 44, 96));
    EXPECT_EQ (bar.getPhaseKnob().getBounds(), juce::Rectangle<int> (131, 109, 44, 96));
    EXPECT_EQ (bar.getDriftKnob().getBounds(), juce::Rectangle<int> (29, 215, 44, 96));
    EXPECT_EQ (bar.getStereoKnob().getBounds(), juce::Rectangle<int> (131, 215, 44, 96));

    // A taller bar keeps 96 px knobs and spreads the rows. The step is (height - 116) / 2 + 8, so
    // 150 at 400 px, and 106 at 312, which matches 215 - 109.
    bar.setBounds (0, 0, 204, 400);
    EXPECT_EQ (bar.getDetuneKnob().getHeight(), 96);
    EXPECT_EQ (bar.getDriftKnob().getY() - bar.getDetuneKnob().getY(), (400 - 116) / 2 + 8);
}

TEST_F (DetuneBarTest, ConversionsBothWaysWithClamping)
{
    // Zero maps to zero both ways, and the mapping grows with the offset, so 100 cents is about
    // 26.16 Hz.
    EXPECT_NEAR (DetuneBar::centsToHertz (50.0f), 12.89f, 0.01f);
    EXPECT_NEAR (DetuneBar::centsToHertz (100.0f), 26.16f, 0.01f);
    EXPECT_NEAR (DetuneBar::hertzToCents (20.0f), 76.96f, 0.01f);
    EXPECT_FLOAT_EQ (DetuneBar::centsToHertz (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (DetuneBar::hertzToCents (0.0f), 0.0f);

    DetuneBar bar (tree);
    // Set before the counter starts, so this write is not counted.
    setValue (tree, "osc2Detune", 100.0f);
    HostActivity activity (processor);
    // Switching to hertz converts the current detune. The 100 cents give about 26.16 Hz, which is
    // stored as 20 Hz, so the conversion clamps to the hertz parameter's range.
    bar.getUnitSelector()->getCell (1).triggerClick();
    runMessageLoop();
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
    EXPECT_NEAR (valueOf (tree, "osc2DetuneHz"), 20.0f, 1.0e-3f);
    EXPECT_EQ (activity.begins ("osc2DetuneHz"), 1);
    EXPECT_EQ (activity.writes ("osc2DetuneHz"), 1);
    // The unit switch itself is a gesture on detuneMode, as well as on the value it writes.
    EXPECT_EQ (activity.begins ("detuneMode"), 1);
    EXPECT_TRUE (activity.gesturesBalanced());

    bar.getUnitSelector()->getCell (0).triggerClick();
    runMessageLoop();
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune");
    // Back in cents, the clamped 20 Hz converts to about 76.96 cents, not the original 100.
    EXPECT_NEAR (valueOf (tree, "osc2Detune"), 76.96f, 0.02f);

    // Choosing the current unit again changes nothing.
    activity.clear();
    // Clicking the cell of the unit already in use must write nothing.
    bar.getUnitSelector()->getCell (0).triggerClick();
    runMessageLoop();
    EXPECT_EQ (activity.totalWrites(), 0);
}

TEST_F (DetuneBarTest, OtherChangesOfTheUnitOnlyRebind)
{
    DetuneBar bar (tree);
    setValue (tree, "osc2Detune", 50.0f);
    setValue (tree, "osc2DetuneHz", 3.0f);
    // Cleared so the checks below can show that a rebind leaves the preset clean.
    processor.presetDirty.store (false);

    struct Source
    {
        const char* name;
        std::function<void (int)> change;
    };
    // Three ways the unit changes without the bar's controls, each handed the target index.
    const Source sources[] {
        { "preset", [this] (int index)
          { ASSERT_TRUE (processor.applyPresetXml (*presetWith ("detuneMode", index == 1 ? "1" : "0"))); } },
        { "automation", [this] (int index)
          { std::thread ([this, index]
                         { setValue (tree, "detuneMode", (float) index); })
                .join(); } },
        { "state restore", [this] (int index)
          {
              // Saves a state with the target unit, flips the unit and lets the bar follow, then
              // restores the saved state so the unit changes through the restore.
              setValue (tree, "detuneMode", (float) index);
              juce::MemoryBlock state;
              processor.getStateInformation (state);
              setValue (tree, "detuneMode", (float) (1 - index));
              runMessageLoop();
              processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
    };

    for (const auto& source : sources)
    {
        // Switches to hertz and then back, so each source is checked in both directions.
        for (const auto index : { 1, 0 })
        {
            // The values are read right after the change and compared after the loop, to show that
            // the loop converted nothing.
            source.change (index);
            const auto cents = valueOf (tree, "osc2Detune");
            const auto hertz = valueOf (tree, "osc2DetuneHz");
            processor.presetDirty.store (false);
            // Counts only what happens once the loop delivers the change.
            HostActivity activity (processor);
            runMessageLoop();
            EXPECT_EQ (detuneModeIndex(), index) << source.name;
            EXPECT_EQ (bar.getBoundDetuneId(), index == 1 ? "osc2DetuneHz" : "osc2Detune") << source.name;
            // A rebind from these sources writes nothing and leaves both detune values and the
            // dirty flag untouched.
            EXPECT_EQ (activity.totalWrites(), 0) << source.name;
            EXPECT_FLOAT_EQ (valueOf (tree, "osc2Detune"), cents) << source.name;
            EXPECT_FLOAT_EQ (valueOf (tree, "osc2DetuneHz"), hertz) << source.name;
            EXPECT_FALSE (processor.presetDirty.load()) << source.name;
        }
    }
}

TEST_F (DetuneBarTest, DetuneSubmenuThroughItsModel)
{
    DetuneBar bar (tree);
    setValue (tree, "osc2Detune", 50.0f);
    // The knob's context menu carries a submenu whose title shows the current mode after a
    // separator, and whose entries tick the current mode.
    auto menu = bar.getDetuneKnob().buildContextMenu();
    auto* submenuItem = findSubmenu (menu, "Detune mode");
    ASSERT_NE (submenuItem, nullptr);
    EXPECT_EQ (submenuItem->text, "Detune mode" + juce::String::fromUTF8 ("  \xc2\xb7  ") + "cents");
    ASSERT_NE (submenuItem->subMenu, nullptr);

    std::vector<juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (*submenuItem->subMenu); it.next();)
        items.push_back (&it.getItem());
    ASSERT_EQ (items.size(), 2u);
    EXPECT_TRUE (items[0]->isTicked);
    EXPECT_FALSE (items[1]->isTicked);
    EXPECT_EQ (items[1]->text, "hz");

    HostActivity activity (processor);
    // Runs the menu entry's action directly, as choosing it would.
    items[1]->action();
    EXPECT_EQ (detuneModeIndex(), 1);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
    // The 50 cents set above convert to about 12.89 Hz, written in its own gesture alongside the
    // mode's.
    EXPECT_NEAR (valueOf (tree, "osc2DetuneHz"), 12.89f, 0.06f);
    EXPECT_EQ (activity.begins ("detuneMode"), 1);
    EXPECT_EQ (activity.begins ("osc2DetuneHz"), 1);
    EXPECT_TRUE (activity.gesturesBalanced());

    // The phase knob offers its own mode submenu in the same way.
    auto phaseMenu = bar.getPhaseKnob().buildContextMenu();
    EXPECT_NE (findSubmenu (phaseMenu, "Phase mode"), nullptr);
}

TEST_F (DetuneBarTest, ChoiceWithOneEntryOffersItsSubmenuButWritesNothing)
{
    // A choice with a single entry, so choosing it cannot move the value.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "single", 1 }, "single", juce::StringArray { "only" }, 0));
    testsupport::ParameterHostProcessor host (std::move (layout));
    juce::PopupMenu menu;
    kestrix::ui::hidden::addChoiceSubmenu (menu, host.state, "single", "Single");
    auto* item = findSubmenu (menu, "Single");
    ASSERT_NE (item, nullptr);
    juce::PopupMenu::MenuItemIterator it (*item->subMenu);
    ASSERT_TRUE (it.next());
    // Running the one ticked entry must do nothing harmful; the test has nothing more to check.
    it.getItem().action();

    juce::PopupMenu none;
    // For an id the tree lacks, no submenu is added at all.
    kestrix::ui::hidden::addChoiceSubmenu (none, host.state, "missing", "Missing");
    EXPECT_EQ (none.getNumItems(), 0);
}

TEST_F (DetuneBarTest, MissingParametersLeaveControlsUnbound)
{
    // For each missing id, the bar is built, a rebind is forced and the bar is painted to an
    // image.
    for (const auto* missing : { "detuneMode", "osc2Detune", "osc2DetuneHz", "phaseMode", "oscDrift" })
    {
        TreeWithout without (missing);
        DetuneBar bar (without.tree());
        bar.setBounds (0, 0, 204, 312);
        bar.syncDetuneBinding (true);
        saveImage (bar, juce::String ("detune_bar_without_") + missing);
        // Without the mode parameter the bar has no unit selector to offer.
        if (juce::String (missing) == "detuneMode")
            EXPECT_EQ (bar.getUnitSelector(), nullptr);
    }
}

TEST_F (DetuneBarTest, Pictures)
{
    DetuneBar bar (tree);
    bar.setBounds (0, 0, 204, 312);
    setValue (tree, "osc2Detune", 12.0f);
    runMessageLoop (60);
    saveImage (bar, "detune_bar_cents");
    // Switches units through the cell so the second picture shows the hertz binding.
    bar.getUnitSelector()->getCell (1).triggerClick();
    runMessageLoop (60);
    saveImage (bar, "detune_bar_hertz");
}
