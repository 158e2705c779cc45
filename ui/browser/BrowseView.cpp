#include "ui/browser/BrowseView.h"

#include "presets/Catalogue.h"
#include "processor/KestrixAudioProcessor.h"

namespace kestrix::ui::views
{

class BrowseView::Impl : public juce::Component
{
public:
    Impl (BrowseView& owner, KestrixAudioProcessor& p, const kestrix::presets::Catalogue& c)
        : view (owner), processor (p), catalogue (c)
    {
    }

    BrowseView& view;
    KestrixAudioProcessor& processor;
    const kestrix::presets::Catalogue& catalogue;
};

BrowseView::BrowseView (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue& catalogue)
    : impl (std::make_unique<Impl> (*this, processor, catalogue))
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView() = default;

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    return false;
}

} // namespace kestrix::ui::views
