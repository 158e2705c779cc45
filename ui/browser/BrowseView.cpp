/*
 * Puts the browser body inside a focusable view that fills it, and turns Escape, Up, Down and
 * Return into closing, moving the selection and loading the selected preset. The search box
 * forwards these same keys here.
 */
#include "ui/browser/BrowseView.h"

#include "ui/browser/BrowseViewImpl.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::views
{

BrowseView::BrowseView (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue& catalogue)
    : impl (std::make_unique<Impl> (*this, processor, catalogue))
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView() = default;

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (kestrix::ui::theme::Palette::bgGround);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    // Escape is consumed only when onClose is set; otherwise it falls through to return false.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && onClose)
    {
        onClose();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        impl->moveSelection (-1);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        impl->moveSelection (1);
        return true;
    }

    // Return is consumed even when no row is selected, so it never reaches a parent.
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (const int row = impl->getList().selectedRow; row >= 0)
            impl->loadAndClose (row);
        return true;
    }

    return false;
}

} // namespace kestrix::ui::views
