#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KestrixAudioProcessor;

namespace kestrix::presets
{
class Catalogue;
}

namespace kestrix::ui::views
{

// The editor's Browse view: a category sidebar, a searchable and sortable preset list and a
// detail panel for finding, auditioning, loading and marking the factory presets.
class BrowseView : public juce::Component
{
public:
    BrowseView (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue& catalogue);
    ~BrowseView() override;

    // Asked to leave the view.
    std::function<void()> onClose;
    // A preset was loaded by LOAD, a double-click or Return; called with its id.
    std::function<void (const juce::String&)> onPresetLoaded;
    // A preset was auditioned: applied with the view left open and the preset's name and
    // source unchanged; called with its id.
    std::function<void (const juce::String&)> onPresetAuditioned;

    class Impl;
    [[nodiscard]] Impl& getImpl() noexcept { return *impl; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};

} // namespace kestrix::ui::views
