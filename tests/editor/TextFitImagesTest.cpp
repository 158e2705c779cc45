// Pictures of the places where texts used to be cut, at the smallest and largest scale steps,
// for a person to look at: build/test-images/text-fit/.

#include "EditorTestSupport.h"

#include "editor/cards/OscCard.h"
#include "editor/cards/VoiceFilterPanel.h"

using editortest::EditorFixture;
using kestrix::ui::Editor;
using View = Editor::View;

namespace
{

juce::File imageFolder()
{
    auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("text-fit");
    folder.createDirectory();
    return folder;
}

template <typename ComponentType>
ComponentType* findFirst (juce::Component& root)
{
    if (auto* match = dynamic_cast<ComponentType*> (&root))
        return match;
    for (auto* child : root.getChildren())
        if (auto* match = findFirst<ComponentType> (*child))
            return match;
    return nullptr;
}

void setParameter (KestrixAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

class TextFitImages : public EditorFixture
{
protected:
    // Paints the editor and saves the part that a component covers.
    void savePicture (juce::Component& component, const juce::String& name)
    {
        const auto area = editor->getLocalArea (&component, component.getLocalBounds());
        ASSERT_FALSE (area.isEmpty()) << name;
        const auto image = editor->createComponentSnapshot (area, true, 1.0f);
        const auto file = imageFolder().getChildFile (name + "-" + juce::String (juce::roundToInt (editor->getDisplayScale() * 100.0f)) + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
};

} // namespace

TEST_F (TextFitImages, PaintsThePlacesThatHoldLongTextsAtTheSmallestAndLargestScale)
{
    auto& opened = openEditor();
    processor.setPresetName ("Midnight Reese Cathedral Extended Version 2");
    processor.presetDirty = true;
    // LFO 1 into oscillator 1's level at +100 %.
    setParameter (processor, "mod2Source", 5.0f);
    setParameter (processor, "mod2Dest", 8.0f);
    setParameter (processor, "mod2Amount", 1.0f);
    editortest::runMessageLoop (5);

    auto* oscCard = findFirst<kestrix::ui::widgets::OscCard> (opened);
    auto* filterPanel = findFirst<kestrix::ui::widgets::VoiceFilterPanel> (opened);
    ASSERT_NE (oscCard, nullptr);
    ASSERT_NE (filterPanel, nullptr);
    oscCard->refreshModulationBadge();
    opened.refreshPresetDisplay();
    opened.timerCallback();
    ASSERT_TRUE (oscCard->getBadge().isVisible());

    for (const auto scale : { 0.75f, 1.5f })
    {
        opened.setDisplayScale (scale);
        opened.showView (View::Canvas);
        savePicture (opened.getHeader().getPresetNavStrip(), "preset-strip-long-dirty-name");
        savePicture (*oscCard, "osc-card-badge-plus-100");
        savePicture (filterPanel->getResponseStrip(), "filter-response-cutoff-20k");

        opened.showView (View::Fx);
        savePicture (opened.getFxSlideOut(), "fx-slide-out");

        opened.showView (View::Play);
        for (const auto* theme : { "dark", "ambrelEraDay" })
        {
            opened.chooseBuiltInTheme (theme);
            savePicture (opened.getPlayOverlay().getKeyboard(), juce::String ("keyboard-") + theme);
        }
        opened.chooseBuiltInTheme ("dark");
    }
}
