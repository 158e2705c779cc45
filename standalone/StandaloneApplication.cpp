#include "ui/settings/SettingsStore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The standalone program's own application: the framework's window and plug-in holder, handed
// the program's one settings store, so that the window's keys (audio setup, state, position)
// and the editor's keys live in one file written through one object.
namespace kestrix::standalone
{

// The framework's window, passing the keyboard focus on to the editor: the window manager
// activates the window itself, and the editor's shortcuts should work from then on without a
// click.
class MainWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void focusGained (FocusChangeType) override
    {
        if (auto* processor = getAudioProcessor())
            if (auto* editor = processor->getActiveEditor())
                if (editor->isShowing() && editor->getWantsKeyboardFocus())
                    editor->grabKeyboardFocus();
    }
};

class StandaloneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Kestrix"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Without a display there is no window to show: the program still plays through its
        // audio and MIDI devices, from the saved state, until it is told to quit.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            windowlessHolder = std::make_unique<juce::StandalonePluginHolder> (&ui::settings::sharedStore(), false);
            return;
        }

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<MainWindow> ("Kestrix", background,
                                                   &ui::settings::sharedStore(),
                                                   false);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // Also reached without systemRequestedQuit (an interrupt from the terminal), so the
        // state is kept here too. The window writes its position and the audio setup as it goes.
        if (auto* holder = pluginHolder())
            holder->savePluginState();

        mainWindow = nullptr;
        windowlessHolder = nullptr;
        ui::settings::sharedStore().saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (auto* holder = pluginHolder())
            holder->savePluginState();

        // An open dialog is closed first; the quit is asked again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
                                         {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit(); });
            return;
        }

        quit();
    }

private:
    juce::StandalonePluginHolder* pluginHolder() const
    {
        if (mainWindow != nullptr)
            return mainWindow->pluginHolder.get();

        return windowlessHolder.get();
    }

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> windowlessHolder;
};

} // namespace kestrix::standalone

JUCE_CREATE_APPLICATION_DEFINE (kestrix::standalone::StandaloneApplication)
