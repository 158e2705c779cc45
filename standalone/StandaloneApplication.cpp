#include "FirstStartAudio.h"
#include "LostDeviceCloser.h"
#include "QuitSignals.h"
#include "SessionKeeper.h"

#include "processor/KestrixAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/files/RegularFileReader.h"
#include "ui/files/ReplaceQuestion.h"
#include "ui/files/WholeFileWriter.h"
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
// click. Its options menu is the framework's, but a state is saved and loaded as the program's
// own files are: "Save current state..." asks the presets' question before it replaces a file
// and writes through the program's one writer (links followed, modes kept, a read-only file
// refused); "Load a saved state..." reads the chosen file only when it is a regular file (the
// framework's loader would open a named pipe and wait for a writer, with the window frozen) and
// says why a file it refuses is no state.
class MainWindow : public juce::StandaloneFilterWindow
{
public:
    MainWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings)
        : juce::StandaloneFilterWindow (title, background, settings, false)
    {
        // The title bar's buttons take no keyboard focus: once the options menu, or a dialog it
        // opened, closes, the focus is the editor's again, with its shortcuts, instead of staying
        // on "Options", where the next Return would open the menu again.
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                button->setWantsKeyboardFocus (false);
                button->setMouseClickGrabsKeyboardFocus (false);
            }
    }

    void focusGained (FocusChangeType) override
    {
        if (auto* processor = getAudioProcessor())
            if (auto* editor = processor->getActiveEditor())
                if (editor->isShowing() && editor->getWantsKeyboardFocus())
                    editor->grabKeyboardFocus();
    }

private:
    // The framework's item numbers, which its handleMenuResult answers.
    enum OptionsItem
    {
        audioSettingsItem = 1,
        saveStateItem = 2,
        loadStateItem = 3,
        resetItem = 4
    };

    // A saved state is a few kilobytes; this leaves room for any the processor writes.
    static constexpr juce::int64 maxStateFileBytes = 4 * 1024 * 1024;

    void buttonClicked (juce::Button* optionsButton) override
    {
        juce::PopupMenu menu;
        menu.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (saveStateItem, TRANS ("Save current state..."));
        menu.addItem (loadStateItem, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (resetItem, TRANS ("Reset to default state"));

        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton),
                            [safeThis = SafePointer<MainWindow> (this)] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->optionChosen (result);
                            });
    }

    void optionChosen (int result)
    {
        if (result == saveStateItem)
            chooseFileToSaveStateIn();
        else if (result == loadStateItem)
            chooseStateFile();
        else if (result != 0)
            handleMenuResult (result);
    }

    void chooseFileToSaveStateIn()
    {
        // Without the framework's own "overwrite it?": the program asks its own question.
        stateChooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"), pluginHolder->getLastFile(), juce::String());
        stateChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                   [safeThis = SafePointer<MainWindow> (this)] (const juce::FileChooser& chooser)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->saveStateAfterAsking (chooser);
                                   });
    }

    void saveStateAfterAsking (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        if (file == juce::File())
            return;

        pluginHolder->setLastFile (chooser);

        // A link that leads nowhere yet holds nothing to lose.
        if (!file.exists())
        {
            saveStateTo (file);
            return;
        }

        const auto question = "A file named " + juce::String::fromUTF8 ("\xe2\x80\x9c") + file.getFileName() + juce::String::fromUTF8 ("\xe2\x80\x9d") + " exists. Replace it?";
        replaceQuestion = ui::files::makeReplaceQuestion (TRANS ("Save current state"), question, this);
        replaceQuestion->setLookAndFeel (&dialogLookAndFeel);

        auto* shown = replaceQuestion.get();
        shown->enterModalState (true,
                                juce::ModalCallbackFunction::create ([safeThis = SafePointer<MainWindow> (this), shown, file] (int result)
                                                                     {
                                                                         if (safeThis == nullptr || safeThis->replaceQuestion.get() != shown)
                                                                             return;
                                                                         const auto finished = std::move (safeThis->replaceQuestion);
                                                                         if (result == ui::files::replaceTheFile)
                                                                             safeThis->saveStateTo (file); }),
                                false);
    }

    void saveStateTo (const juce::File& file)
    {
        juce::MemoryBlock state;
        getAudioProcessor()->getStateInformation (state);

        if (const auto written = ui::files::replaceFileWhole (file, state.getData(), state.getSize()); written.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst saving"),
                                                    "State not saved: " + written.getErrorMessage() + " (" + file.getFileName() + ")");
    }

    void chooseStateFile()
    {
        stateChooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), pluginHolder->getLastFile(), juce::String());
        stateChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [safeThis = SafePointer<MainWindow> (this)] (const juce::FileChooser& chooser)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->loadStateFile (chooser);
                                   });
    }

    void loadStateFile (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        if (file == juce::File())
            return;

        pluginHolder->setLastFile (chooser);

        const auto read = ui::files::readRegularFile (file, maxStateFileBytes);
        if (!read.wasRead())
        {
            showLoadRefusal (file, ui::files::describeFailure (read.outcome));
            return;
        }

        auto& processor = dynamic_cast<KestrixAudioProcessor&> (*getAudioProcessor());
        if (const auto restored = processor.restoreState (read.bytes.getData(), (int) read.bytes.getSize()); restored.failed())
            showLoadRefusal (file, restored.getErrorMessage());
    }

    static void showLoadRefusal (const juce::File& file, const juce::String& reason)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst loading"), file.getFileName() + " " + reason + ".");
    }

    std::unique_ptr<juce::FileChooser> stateChooser;
    ui::LookAndFeel dialogLookAndFeel; // draws the focus ring of the question's buttons
    std::unique_ptr<juce::AlertWindow> replaceQuestion;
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
        // A plain kill, a logout or a service manager stopping the program quits it as closing
        // the window does.
        quitSignals = std::make_unique<QuitSignals> ([]
                                                     {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit(); });

        chooseJackAtFirstStart (ui::settings::sharedStore());

        // Without a display there is no window to show: the program still plays through its
        // audio and MIDI devices, from the saved state, until it is told to quit.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            windowlessHolder = std::make_unique<juce::StandalonePluginHolder> (&ui::settings::sharedStore(), false);
        }
        else
        {
            const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            mainWindow = std::make_unique<MainWindow> ("Kestrix", background, &ui::settings::sharedStore());
            mainWindow->setVisible (true);
        }

        keepSession();
    }

    void shutdown() override
    {
        quitSignals = nullptr;
        sessionKeeper = nullptr;
        lostDeviceCloser = nullptr;

        // Also reached without systemRequestedQuit (an interrupt from the terminal), so the
        // state is kept here too. The window writes its position as it goes, the holder the
        // audio setup.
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
    void keepSession()
    {
        if (auto* holder = pluginHolder())
        {
            sessionKeeper = std::make_unique<SessionKeeper> (*holder);
            lostDeviceCloser = std::make_unique<LostDeviceCloser> (holder->deviceManager);
        }
    }

    juce::StandalonePluginHolder* pluginHolder() const
    {
        if (mainWindow != nullptr)
            return mainWindow->pluginHolder.get();

        return windowlessHolder.get();
    }

    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> windowlessHolder;
    std::unique_ptr<SessionKeeper> sessionKeeper;
    std::unique_ptr<LostDeviceCloser> lostDeviceCloser;
};

} // namespace kestrix::standalone

JUCE_CREATE_APPLICATION_DEFINE (kestrix::standalone::StandaloneApplication)
