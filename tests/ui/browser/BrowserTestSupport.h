#pragma once

#include "presets/Catalogue.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/BrowseViewImpl.h"
#include "ui/browser/PreviewLookup.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/Palette.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MouseEvents.h"
#include "support/UniqueTemporaryFolder.h"
#include <memory>

// Shared pieces of the browser tests: a private application-data folder (settings store, preview
// folders), manifests written as text, synthetic mouse events and PNG output.
namespace browsertest
{

using Entry = kestrix::presets::Catalogue::Entry;

// A folder of its own, deleted with everything in it afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (testsupport::uniqueTemporaryFolder ("kestrix-browser-test"))
    {
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    [[nodiscard]] const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

// Keeps the settings store and the preview search inside a scratch folder for one test.
class IsolatedStoreTest : public ::testing::Test
{
protected:
    IsolatedStoreTest()
    {
        kestrix::ui::settings::redirectForTests (scratch.get().getChildFile ("appdata"));
        kestrix::ui::views::redirectPreviewSearchForTests (
            kestrix::ui::views::PreviewSearchStarts { scratch.get().getChildFile ("cwd"),
                                                      scratch.get().getChildFile ("bin").getChildFile ("program") });
    }

    ~IsolatedStoreTest() override
    {
        kestrix::ui::settings::redirectForTests (scratch.get().getChildFile ("gone"));
        kestrix::ui::views::redirectPreviewSearchForTests (std::nullopt);
    }

    [[nodiscard]] juce::File settingsFile() const
    {
        return scratch.get().getChildFile ("appdata").getChildFile ("Kestrix").getChildFile ("Kestrix.settings");
    }

    ScratchFolder scratch;
};

inline kestrix::presets::Catalogue catalogueFromText (const juce::String& manifest)
{
    const auto text = manifest.toStdString();
    return kestrix::presets::Catalogue (text.data(), (int) text.size());
}

inline juce::String manifestOf (const juce::String& categories)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><presetManifest version=\"1\">" + categories + "</presetManifest>";
}

// A mouse event at a point of the component, as a press, a double-click or a move delivers it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> point, int clicks = 1)
{
    return testsupport::mouseAt (component, point.toFloat(), juce::ModifierKeys(), clicks);
}

// Types into the list's search box; the box reports changes through the message loop.
inline void typeSearch (kestrix::ui::views::PresetList& list, const juce::String& text)
{
    list.getSearchBox().setText (text, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline void saveImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

// The value a preset file gives a parameter, compared with what the processor holds now.
inline void expectProcessorHolds (KestrixAudioProcessor& processor, const juce::XmlElement& preset)
{
    for (auto* param : preset.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        if (auto* raw = processor.parameters.getRawParameterValue (id))
        {
            auto* parameter = processor.parameters.getParameter (id);
            const auto range = parameter->getNormalisableRange();
            const auto expected = juce::jlimit (range.start, range.end, (float) param->getDoubleAttribute ("value"));
            EXPECT_NEAR (raw->load(), expected, 1.0e-4f * juce::jmax (1.0f, std::abs (expected))) << id;
        }
    }
}

} // namespace browsertest
