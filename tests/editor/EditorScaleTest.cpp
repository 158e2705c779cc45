/*
 * Tests the display-scale helpers and the editor's sizing built on them. The steps are 0.75, 1,
 * 1.25 and 1.5 times a 1332 × 828 base. The free functions snap a scale, a size or stored text to
 * a step, and compare scales. The fixture tests open the editor from a stored scale, set scales,
 * check the constrainer's proposals and watch off-step sizes. An off-step size is corrected by one
 * resize posted to the message loop and applied by runMessageLoop, which the tests follow through
 * a refusing host and an editor already destroyed.
 */
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using editortest::runMessageLoop;
using editortest::storedValue;
using kestrix::ui::Editor;

namespace
{

juce::Point<int> sizeOf (const juce::Component& component)
{
    return { component.getWidth(), component.getHeight() };
}

} // namespace

TEST (EditorScaleSnapping, ScalesSnapToTheNearestStepAndTiesGoToTheSmallerOne)
{
    struct Case
    {
        float scale;
        float expected;
    };

    // Ties go to the smaller step: 0.875 lies halfway between 0.75 and 1 and gives 0.75, and 1.125
    // gives 1. Values outside the range clamp to the nearest end, while NaN and infinity give 1.
    const Case cases[] {
        { 0.75f, 0.75f },
        { 0.5f, 0.75f },
        { 0.875f, 0.75f },
        { 0.876f, 1.0f },
        { 1.1f, 1.0f },
        { 1.125f, 1.0f },
        { 1.13f, 1.25f },
        { 1.375f, 1.25f },
        { 1.4f, 1.5f },
        { 9.0f, 1.5f },
        { -3.0f, 0.75f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kestrix::ui::snapScale (c.scale), c.expected) << "scale " << c.scale;
}

TEST (EditorScaleSnapping, SizesSnapByTheMeanOfBothRatios)
{
    struct Case
    {
        int width, height;
        float expected;
    };

    // For example, 1600 / 1332 ≈ 1.201 and 995 / 828 ≈ 1.202 have a mean of about 1.20, which
    // snaps to 1.25. 1500 × 900 gives ratios 1.126 and 1.087, a mean of about 1.11, which snaps to
    // 1. An empty height halves the mean: 2664 × 0 gives 1, and 0 × 0 gives 0.75.
    const Case cases[] {
        { 1332, 828, 1.0f },
        { 999, 621, 0.75f },
        { 1665, 1035, 1.25f },
        { 1998, 1242, 1.5f },
        { 1600, 995, 1.25f },
        { 1500, 900, 1.0f },
        { 2664, 0, 1.0f },
        { 0, 0, 0.75f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kestrix::ui::snapScaleForSize (c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST (EditorScaleSnapping, StoredTextThatIsNoPositiveFiniteNumberReadsAsOne)
{
    struct Case
    {
        const char* text;
        float expected;
    };

    // Text is trimmed, parsed and snapped. Anything that is not a positive finite number,
    // including "1e999", which overflows to infinity, reads as 1.
    const Case cases[] {
        { "1.1", 1.0f },
        { "1.13", 1.25f },
        { "0.875", 0.75f },
        { "1.5", 1.5f },
        { " 1.25 ", 1.25f },
        { "abc", 1.0f },
        { "nan", 1.0f },
        { "NaN", 1.0f },
        { "inf", 1.0f },
        { "1e999", 1.0f },
        { "0", 1.0f },
        { "-1", 1.0f },
        { "-0.75", 1.0f },
        { "", 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kestrix::ui::displayScaleFromStoredText (c.text), c.expected) << "\"" << c.text << "\"";
}

TEST (EditorScaleSnapping, EqualityToleratesRoundingOnly)
{
    EXPECT_TRUE (kestrix::ui::scalesEqual (1.25f, 1.25f));
    // Values one float apart are equal, and 0 equals the smallest normal float; a difference of
    // 0.0001 is not tolerated.
    EXPECT_TRUE (kestrix::ui::scalesEqual (1.25f, std::nextafter (1.25f, 2.0f)));
    EXPECT_TRUE (kestrix::ui::scalesEqual (0.0f, std::numeric_limits<float>::min()));
    EXPECT_FALSE (kestrix::ui::scalesEqual (1.25f, 1.2501f));
    EXPECT_FALSE (kestrix::ui::scalesEqual (0.75f, 1.0f));
}

//==============================================================================
TEST_F (EditorFixture, StoredDisplayScaleOpensTheEditorOnAStep)
{
    struct Case
    {
        juce::var stored;
        float scale;
        juce::Point<int> size;
    };

    const Case cases[] {
        { juce::var(), 1.0f, { 1332, 828 } },
        { 1.1, 1.0f, { 1332, 828 } },
        { 1.13, 1.25f, { 1665, 1035 } },
        { 0.875, 0.75f, { 999, 621 } },
        { 1.5, 1.5f, { 1998, 1242 } },
        { "abc", 1.0f, { 1332, 828 } },
        { "nan", 1.0f, { 1332, 828 } },
        { 0, 1.0f, { 1332, 828 } },
        { -1, 1.0f, { 1332, 828 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());

        // A void case removes the key entirely; the others store a number or a string.
        if (c.stored.isVoid())
            kestrix::ui::settings::sharedStore().removeValue ("displayScale");
        else
            store ("displayScale", c.stored);

        auto& opened = openEditor();
        EXPECT_FLOAT_EQ (opened.getDisplayScale(), c.scale);
        EXPECT_EQ (sizeOf (opened), c.size);
        EXPECT_FALSE (opened.isSizeCorrectionPending());

        const auto transform = opened.getContent().getTransform();
        // The content is always laid out at 1332 × 828 and scaled by its transform, so only the
        // editor's outer size changes.
        EXPECT_FLOAT_EQ (transform.mat00, c.scale);
        EXPECT_FLOAT_EQ (transform.mat11, c.scale);
        EXPECT_EQ (opened.getContent().getBounds(), juce::Rectangle<int> (0, 0, 1332, 828));
        editor.reset();
    }
}

TEST_F (EditorFixture, SetDisplayScaleSnapsResizesAndStores)
{
    auto& opened = openEditor();

    // 1.3 snaps to 1.25, and the stored value is the text of the snapped step.
    opened.setDisplayScale (1.3f);
    EXPECT_FLOAT_EQ (opened.getDisplayScale(), 1.25f);
    EXPECT_EQ (sizeOf (opened), juce::Point<int> (1665, 1035));
    EXPECT_EQ (storedValue ("displayScale"), "1.25");
    // The settings tabs follow the steps in order, so index 2 is 1.25 and index 0 is 0.75.
    EXPECT_TRUE (opened.getSettingsPanel().getScaleTab (2).getToggleState());

    opened.setDisplayScale (0.6f);
    EXPECT_EQ (sizeOf (opened), juce::Point<int> (999, 621));
    EXPECT_EQ (storedValue ("displayScale"), "0.75");
    EXPECT_TRUE (opened.getSettingsPanel().getScaleTab (0).getToggleState());
}

//==============================================================================
// Proposals as the corner resizer or the window's frame makes them.
TEST_F (EditorFixture, ConstrainerKeepsProposalsOnAStep)
{
    auto& opened = openEditor();
    auto* constrainer = opened.getConstrainer();
    ASSERT_EQ (constrainer, &opened.getScaleConstrainer());
    // The limits are the smallest and largest steps: 0.75 and 1.5 times the base. The ratio is
    // 1332 / 828 ≈ 1.6087.
    EXPECT_EQ (constrainer->getMinimumWidth(), 999);
    EXPECT_EQ (constrainer->getMinimumHeight(), 621);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1998);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1242);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1.608695652173913, 1.0e-12);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> previous, proposed;
        bool top, left, bottom, right;
        juce::Point<int> size;
    };

    // The framework's own check comes first: it keeps the aspect ratio by adjusting the side
    // that is not dragged (on a corner drag the one that moved least), and the step follows
    // from that.
    const Case cases[] {
        { "corner drag to 1600 x 995", { 100, 50, 1332, 828 }, { 100, 50, 1600, 995 }, false, false, true, true, { 1665, 1035 } },
        { "bottom edge drag to 1500 x 900", { 100, 50, 1332, 828 }, { 100, 50, 1500, 900 }, false, false, true, false, { 1332, 828 } },
        { "corner drag to 1500 x 900", { 100, 50, 1332, 828 }, { 100, 50, 1500, 900 }, false, false, true, true, { 1665, 1035 } },
        { "corner drag below the smallest", { 0, 0, 1332, 828 }, { 0, 0, 500, 300 }, false, false, true, true, { 999, 621 } },
        { "corner drag beyond the largest", { 0, 0, 1332, 828 }, { 0, 0, 4000, 3000 }, false, false, true, true, { 1998, 1242 } },
        { "left edge out", { 600, 50, 1332, 828 }, { 0, 50, 1932, 828 }, false, true, false, false, { 1998, 1242 } },
        { "left edge in", { 600, 50, 1332, 828 }, { 900, 50, 1032, 828 }, false, true, false, false, { 999, 621 } },
        { "top left corner in", { 600, 400, 1332, 828 }, { 900, 600, 1032, 628 }, true, true, false, false, { 999, 621 } },
        { "top edge out", { 600, 400, 1332, 828 }, { 600, 200, 1332, 1028 }, true, false, false, false, { 1665, 1035 } },
        { "top right corner out", { 600, 400, 1332, 828 }, { 600, 0, 1932, 1228 }, true, false, false, true, { 1998, 1242 } },
    };

    for (const auto& c : cases)
    {
        auto bounds = c.proposed;
        // The available area is 8000 × 8000, large enough that only the constrainer's own limits
        // apply.
        constrainer->checkBounds (bounds, c.previous, { 0, 0, 8000, 8000 }, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ (juce::Point<int> (bounds.getWidth(), bounds.getHeight()), c.size) << c.what;

        // The edges opposite the dragged ones stay where they were.
        if (c.left && !c.right)
            EXPECT_EQ (bounds.getRight(), c.previous.getRight()) << c.what;
        if (c.right && !c.left)
            EXPECT_EQ (bounds.getX(), c.previous.getX()) << c.what;
        if (c.top && !c.bottom)
            EXPECT_EQ (bounds.getBottom(), c.previous.getBottom()) << c.what;
        if (c.bottom && !c.top)
            EXPECT_EQ (bounds.getY(), c.previous.getY()) << c.what;
    }
}

//==============================================================================
TEST_F (EditorFixture, OffStepSizesPostOneCorrectionThatRestoresTheStep)
{
    auto& opened = openEditor();
    opened.setDisplayScale (1.0f);

    // Host resizes, one after the other, before the message loop runs.
    opened.setSize (1400, 900);
    EXPECT_TRUE (opened.isSizeCorrectionPending());
    opened.setSize (1700, 1000);
    opened.setSize (1650, 1050);
    EXPECT_TRUE (opened.isSizeCorrectionPending());
    EXPECT_FLOAT_EQ (opened.getDisplayScale(), 1.25f);
    EXPECT_EQ (storedValue ("displayScale"), "1.25");

    // Running the loop applies a single resize to the 1.25 step and clears the pending flag.
    runMessageLoop();
    EXPECT_FALSE (opened.isSizeCorrectionPending());
    EXPECT_EQ (sizeOf (opened), juce::Point<int> (1665, 1035));
    EXPECT_EQ (storedValue ("displayScale"), "1.25");
}

TEST_F (EditorFixture, EmptySizesChangeAndStoreNothing)
{
    auto& opened = openEditor();
    opened.setDisplayScale (1.25f);

    // A size that is empty on either side changes neither the scale nor the store, and posts no
    // correction.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 1035), juce::Point<int> (1665, 0), juce::Point<int> (0, 0) })
    {
        opened.setSize (size.x, size.y);
        EXPECT_FLOAT_EQ (opened.getDisplayScale(), 1.25f);
        EXPECT_FALSE (opened.isSizeCorrectionPending());
        EXPECT_EQ (storedValue ("displayScale"), "1.25");
    }

    runMessageLoop();
    // The editor is left at 0 × 0: nothing was posted to put it back.
    EXPECT_EQ (sizeOf (opened), juce::Point<int> (0, 0));
    EXPECT_EQ (storedValue ("displayScale"), "1.25");
}

TEST_F (EditorFixture, ACorrectionPendingWhenTheSizeBecomesEmptyStillLandsOnTheStep)
{
    auto& opened = openEditor();
    opened.setSize (1400, 900);
    // The correction posted for 1400 × 900, whose mean ratio of about 1.07 gives step 1, is still
    // applied after the size empties.
    opened.setSize (0, 0);
    EXPECT_TRUE (opened.isSizeCorrectionPending());

    runMessageLoop();
    EXPECT_EQ (sizeOf (opened), juce::Point<int> (1332, 828));
    EXPECT_FALSE (opened.isSizeCorrectionPending());
}

namespace
{

// A host that answers every resize of the editor with its own size.
struct StubbornHost : juce::ComponentListener
{
    // Listens to the editor from construction to destruction; refusals counts how often it resized
    // the editor back.
    explicit StubbornHost (juce::Component& editorToHold, juce::Point<int> sizeToKeep)
        : editor (editorToHold)
        , size (sizeToKeep)
    {
        editor.addComponentListener (this);
    }

    ~StubbornHost() override { editor.removeComponentListener (this); }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Moves, and resizes that already match the kept size, are ignored; this also stops its
        // own setSize from answering itself.
        if (!wasResized || juce::Point<int> (editor.getWidth(), editor.getHeight()) == size)
            return;

        ++refusals;
        editor.setSize (size.x, size.y);
    }

    juce::Component& editor;
    juce::Point<int> size;
    int refusals = 0;
};

} // namespace

TEST_F (EditorFixture, NoCorrectionIsPostedAgainForASizeTheLastOneFailedToChange)
{
    auto& opened = openEditor();
    opened.setSize (1400, 900);
    StubbornHost host (opened, { 1400, 900 });

    runMessageLoop();
    // The one posted correction was refused once, and no second correction follows the refusal.
    EXPECT_EQ (host.refusals, 1);
    EXPECT_FALSE (opened.isSizeCorrectionPending());
    EXPECT_EQ (sizeOf (opened), juce::Point<int> (1400, 900));

    // The host lays the editor out again at its size: nothing more is tried.
    opened.resized();
    EXPECT_FALSE (opened.isSizeCorrectionPending());
    runMessageLoop();
    EXPECT_EQ (host.refusals, 1);

    // Another off-step size is tried once more.
    host.size = { 1500, 950 };
    opened.setSize (1500, 950);
    EXPECT_TRUE (opened.isSizeCorrectionPending());
    runMessageLoop();
    EXPECT_EQ (host.refusals, 2);
    EXPECT_FALSE (opened.isSizeCorrectionPending());
}

TEST_F (EditorFixture, APendingCorrectionDoesNothingOnceTheEditorIsGone)
{
    auto& opened = openEditor();
    opened.setSize (1400, 900);
    ASSERT_TRUE (opened.isSizeCorrectionPending());

    // The editor is destroyed while its correction is still queued. The test passes if running the
    // loop afterwards completes.
    editor.reset();
    runMessageLoop();
    SUCCEED();
}
