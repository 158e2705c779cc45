#pragma once

#include "editor/matrix/ParameterGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace kestrix::ui::workflow
{

constexpr int numMacros = 4;
constexpr int parametersPerMacro = 2;

// What the workflow commands keep open while the editor lives: the host gestures of a macro
// drag and the theme chooser waiting for the user. Both end with it, so a closed editor leaves
// no gesture open and no chooser that could call back into it.
struct WorkflowSession
{
    std::array<std::array<matrix::ParameterGesture, parametersPerMacro>, numMacros> macroGestures;
    std::unique_ptr<juce::FileChooser> themeChooser;

    [[nodiscard]] bool isMacroOpen (int index) const noexcept
    {
        for (const auto& gesture : macroGestures[static_cast<size_t> (index)])
            if (gesture.isOpen())
                return true;
        return false;
    }
};

} // namespace kestrix::ui::workflow
