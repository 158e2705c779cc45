#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrix::ui::workflow
{

// What the editor's workflow commands do outside the program: show a pop-up menu, ask for a
// file, open a folder in the system's file browser, and seed the randomiser. Each empty member
// does the real thing; tests set them to watch and drive the commands without windows.
struct Seams
{
    // Shows the workflow menu instead of the framework's asynchronous pop-up.
    std::function<void (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)> showMenu;

    // Asks for a theme file in the folder instead of the framework's chooser; onChosen gets the
    // file, or the empty file when the user cancels.
    std::function<void (const juce::File& folder, std::function<void (const juce::File&)> onChosen)> chooseFile;

    // Shows the folder instead of the system's file browser.
    std::function<void (const juce::File& folder)> reveal;

    // Seeds the next editor's randomiser before its next draw; used once, then cleared.
    std::optional<uint32_t> nextRandomSeed;
};

// The process-wide seams; message thread only.
[[nodiscard]] Seams& seams();

} // namespace kestrix::ui::workflow
