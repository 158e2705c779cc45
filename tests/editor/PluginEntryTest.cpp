/*
 * Checks that the plug-in factory yields a KestrixAudioProcessor whose editor is the kestrix
 * Editor, registered as active while open and cleared once destroyed.
 */
#include "EditorTestSupport.h"
#include "support/OpenedEditor.h"

// JUCE plug-ins define this factory themselves; it is declared here to call it directly.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using editortest::EditorFixture;

// The plug-in's entry point makes processors that open the program's own editor.
TEST_F (EditorFixture, ProcessorsFromTheEntryPointOpenTheEditor)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    ASSERT_NE (dynamic_cast<KestrixAudioProcessor*> (plugin.get()), nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    auto opened = testsupport::openEditorOf (*plugin);
    auto* kestrixEditor = dynamic_cast<kestrix::ui::Editor*> (opened.get());
    ASSERT_NE (kestrixEditor, nullptr);
    EXPECT_EQ (plugin->getActiveEditor(), opened.get());
    // 1332 is the laid-out width: 24 + 1284 + 24.
    EXPECT_EQ (kestrixEditor->getWidth(), 1332);

    opened.reset();
    // Destroying the editor must unregister it from the processor.
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}
