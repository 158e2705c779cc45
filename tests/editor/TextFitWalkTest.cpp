// Walks the editor through every view at every scale step over states that stress its texts,
// records each line of text that reaches the renderer, and checks that it is drawn whole in its
// box and its clip, unsqueezed, and clear of the texts of its own component and its relatives.

#include "EditorTestSupport.h"

#include "editor/cards/OscCard.h"
#include "support/TextRecorder.h"

#include <algorithm>
#include <functional>

using editortest::EditorFixture;
using kestrix::ui::Editor;
using testsupport::DrawnText;
using View = Editor::View;

namespace
{

const std::pair<View, const char*> views[] {
    { View::Canvas, "canvas" },
    { View::Fx, "fx" },
    { View::Matrix, "matrix" },
    { View::Play, "play" },
    { View::Browse, "browse" },
    { View::Settings, "settings" },
};

// 64 characters: as long as a user's preset name gets.
const juce::String longPresetName { "Midnight Reese Cathedral Extended Version 2 with a Long Tail Pad" };

template <typename ComponentType>
std::vector<ComponentType*> findAll (juce::Component& root)
{
    std::vector<ComponentType*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (auto* match = dynamic_cast<ComponentType*> (&component))
            found.push_back (match);
        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (root);
    return found;
}

// Visible itself and through every parent up to the root: what would show if the root did.
bool isVisibleIn (const juce::Component& component, const juce::Component& root)
{
    for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

// The places that shorten on purpose: the preset name beside its counter (only to a start of
// the whole name, which its tooltip shows), and the one-line description under each name in the
// browser's preset list (the detail panel shows it whole).
bool shortensOnPurpose (const DrawnText& text, const juce::StringArray& descriptions)
{
    const auto shown = text.text.dropLastCharacters (3);
    if (shown.isEmpty())
        return false;
    if (longPresetName.toUpperCase().removeCharacters (" ").startsWith (shown))
        return true;
    for (const auto& description : descriptions)
        if (description.removeCharacters (" ").startsWith (shown))
            return true;
    return false;
}

bool clipsNest (const DrawnText& a, const DrawnText& b)
{
    return a.clip.contains (b.clip) || b.clip.contains (a.clip);
}

// What is wrong with the texts of one painting; `slack` absorbs outline overshoot and rounding.
juce::StringArray faultsIn (const std::vector<DrawnText>& texts, float slack, const juce::StringArray& descriptions)
{
    juce::StringArray faults;
    for (const auto& text : texts)
    {
        if (text.ink.isEmpty())
            continue;
        if (text.squeezed)
            faults.add ("squeezed: " + text.describe());
        if (text.isShortened() && !shortensOnPurpose (text, descriptions))
            faults.add ("shortened: " + text.describe());
        if (!text.box.isEmpty() && (text.ink.getX() < text.box.getX() - slack || text.ink.getRight() > text.box.getRight() + slack))
            faults.add ("wider than its box: " + text.describe());
        // A box that its clip cuts belongs to a component that is partly out of view (a list
        // row scrolled to the edge, a card under an opaque panel): its text is hidden, not cut.
        const auto boxInView = text.box.isEmpty() || text.clip.expanded (slack).contains (text.box);
        if (boxInView && !text.clip.expanded (slack).contains (text.ink))
            faults.add ("cut by its clip: " + text.describe());
    }

    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (clipsNest (texts[i], texts[j]) && texts[i].ink.reduced (slack).intersects (texts[j].ink.reduced (slack)))
                faults.add ("overlapping: " + texts[i].describe() + " and " + texts[j].describe());
    return faults;
}

class TextFitWalk : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.setPresetName (longPresetName);
        processor.presetDirty = true;
        refresh();
    }

    void refresh()
    {
        editortest::runMessageLoop (5);
        for (auto* card : findAll<kestrix::ui::widgets::OscCard> (*editor))
            card->refreshModulationBadge();
        editor->refreshPresetDisplay();
        editor->timerCallback();
    }

    void setEveryParameter (const std::function<float (juce::RangedAudioParameter&)>& value)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->setValueNotifyingHost (value (*ranged));
        processor.presetDirty = true;
        refresh();
    }

    // Paints the editor as a host window does (limited to `area` when it is not empty) and adds
    // what is wrong with its texts to the faults, each tagged with the state, view and scale.
    void paintAndCheck (const juce::String& state, const char* viewName, float scale,
                        const juce::RectangleList<int>& area = {})
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        testsupport::TextRecordingContext context (image);
        {
            juce::Graphics g (context);
            if (!area.isEmpty())
                g.reduceClipRegion (area);
            editor->paintEntireComponent (g, false);
        }

        // A partial repaint cuts what straddles its edge: only the texts wholly inside count.
        auto texts = context.getTexts();
        if (!area.isEmpty())
            texts.erase (std::remove_if (texts.begin(), texts.end(), [&area] (const DrawnText& text)
                                         { return !area.containsRectangle (text.ink.getSmallestIntegerContainer()); }),
                         texts.end());
        linesSeen += texts.size();
        for (const auto& fault : faultsIn (texts, scale, presetDescriptions))
            faults.addIfNotAlreadyThere (state + ", " + viewName + " at " + juce::String (juce::roundToInt (scale * 100.0f)) + " %: " + fault);
    }

    void walkEveryViewAndScale (const juce::String& state)
    {
        for (auto scale : kestrix::ui::displayScaleSteps)
        {
            editor->setDisplayScale (scale);
            for (const auto& [view, name] : views)
            {
                editor->showView (view);
                paintAndCheck (state, name, scale);
            }
        }
    }

    // The areas of the visible ones among the components, in the editor's pixels.
    template <typename ComponentType>
    juce::RectangleList<int> areasOfVisible (const std::vector<ComponentType*>& components)
    {
        juce::RectangleList<int> areas;
        for (auto* component : components)
            if (isVisibleIn (*component, *editor))
                areas.add (editor->getLocalArea (component, component->getLocalBounds()).expanded (2));
        return areas;
    }

    void expectNoFaults()
    {
        EXPECT_GT (linesSeen, 0u);
        juce::String report;
        for (int i = 0; i < juce::jmin (40, faults.size()); ++i)
            report << faults[i] << "\n";
        EXPECT_TRUE (faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                       << report;
    }

    juce::StringArray faults;
    size_t linesSeen = 0;
    const juce::StringArray presetDescriptions = []
    {
        const kestrix::presets::Catalogue catalogue;
        juce::StringArray descriptions;
        for (const auto* entry : catalogue.allEntries())
            descriptions.add (entry->description);
        return descriptions;
    }();
};

} // namespace

TEST_F (TextFitWalk, EveryTextFitsInEveryViewAtEveryScaleWithKnobsAtDefaultMinimumAndMaximum)
{
    walkEveryViewAndScale ("defaults");

    setEveryParameter ([] (juce::RangedAudioParameter&)
                       { return 0.0f; });
    walkEveryViewAndScale ("minimum");

    setEveryParameter ([] (juce::RangedAudioParameter&)
                       { return 1.0f; });
    walkEveryViewAndScale ("maximum");

    expectNoFaults();
}

TEST_F (TextFitWalk, EveryItemOfEveryDropDownFitsAtEveryScale)
{
    const auto boxes = findAll<juce::ComboBox> (*editor);
    ASSERT_FALSE (boxes.empty());
    int mostItems = 0;
    for (auto* box : boxes)
        mostItems = juce::jmax (mostItems, box->getNumItems());

    for (int item = 0; item < mostItems; ++item)
    {
        std::vector<juce::ComboBox*> showingItem;
        for (auto* box : boxes)
            if (item < box->getNumItems())
            {
                box->setSelectedItemIndex (item, juce::dontSendNotification);
                showingItem.push_back (box);
            }

        for (auto scale : kestrix::ui::displayScaleSteps)
        {
            editor->setDisplayScale (scale);
            for (const auto& [view, name] : views)
            {
                editor->showView (view);
                if (const auto area = areasOfVisible (showingItem); !area.isEmpty())
                    paintAndCheck ("item " + juce::String (item + 1), name, scale, area);
            }
        }
    }

    expectNoFaults();
}

TEST_F (TextFitWalk, EveryModulationBadgeFitsAtEveryScale)
{
    auto& tree = processor.parameters;
    const auto setSlot = [&tree] (const juce::String& id, float plainValue)
    {
        auto* parameter = tree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    };

    auto* source = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("mod1Source"));
    ASSERT_NE (source, nullptr);
    constexpr int oscillatorOneLevel = 8;

    for (int sourceIndex = 1; sourceIndex < source->choices.size(); ++sourceIndex)
        for (const auto amount : { -1.0f, 1.0f })
        {
            setSlot ("mod1Source", (float) sourceIndex);
            setSlot ("mod1Dest", (float) oscillatorOneLevel);
            setSlot ("mod1Amount", amount);
            refresh();

            for (auto scale : kestrix::ui::displayScaleSteps)
            {
                editor->setDisplayScale (scale);
                editor->showView (View::Canvas);
                paintAndCheck (source->choices[sourceIndex] + " at " + juce::String (amount), "canvas",
                               scale, areasOfVisible (findAll<kestrix::ui::widgets::OscCard> (*editor)));
            }
        }

    expectNoFaults();
}
