#pragma once

#include "editor/fx/EffectCards.h"
#include "editor/matrix/MatrixTestSupport.h"
#include "ui/LookAndFeel.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Helpers for the effect card and slide-out tests: the six cards by name, rectangles as text,
// every descendant of a component and paints saved as PNG images.
namespace fxtest
{

using CardMaker = std::function<std::unique_ptr<kestrix::ui::widgets::EffectCard> (KestrixAudioProcessor&)>;

struct NamedCard
{
    const char* name;
    CardMaker make;
};

template <typename Card>
CardMaker makerOf()
{
    return [] (KestrixAudioProcessor& processor)
    { return std::make_unique<Card> (processor.parameters, processor); };
}

inline const std::vector<NamedCard>& allCards()
{
    using namespace kestrix::ui::widgets;
    static const std::vector<NamedCard> cards {
        { "MultibandDriveCard", makerOf<MultibandDriveCard>() },
        { "ModFxCard", makerOf<ModFxCard>() },
        { "PostEqCard", makerOf<PostEqCard>() },
        { "DelayCard", makerOf<DelayCard>() },
        { "ReverbCard", makerOf<ReverbCard>() },
        { "BitCrushCard", makerOf<BitCrushCard>() },
    };
    return cards;
}

inline std::string text (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}

// The component and every descendant, depth first.
inline void collectTree (juce::Component& root, std::vector<juce::Component*>& into)
{
    into.push_back (&root);
    for (auto* child : root.getChildren())
        collectTree (*child, into);
}

// Descendants with a negative width or height, described.
inline std::vector<std::string> negativeSizes (juce::Component& root)
{
    std::vector<juce::Component*> all;
    collectTree (root, all);
    std::vector<std::string> found;
    for (auto* component : all)
        if (component->getWidth() < 0 || component->getHeight() < 0)
            found.push_back (component->getName().toStdString() + " " + component->getComponentID().toStdString() + " " + text (component->getBounds()));
    return found;
}

// Paints the component as the user sees it into <name>.png among the test images.
inline void saveComponentImage (juce::Component& component, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
    }
    matrixtest::saveImage (image, name, kestrix::ui::theme::Palette::bgGround);
}

// A real processor with the program's look and feel while the test runs, and the dark theme
// back afterwards.
class FxFixture : public ::testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        kestrix::ui::theme::applyBuiltInTheme (kestrix::ui::theme::darkThemeId);
        kestrix::ui::theme::syncLibraryTheme();
    }

    kestrix::ui::LookAndFeel lookAndFeel;
    KestrixAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters;
};

} // namespace fxtest
