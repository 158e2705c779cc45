#pragma once

#include "editor/workflow/WorkflowSession.h"

#include <array>

namespace kestrix::ui::workflow
{

// One parameter a macro drives: scale x v + offset for the macro value v in 0..1.
struct MacroTarget
{
    const char* parameterId;
    float scale;
    float offset;

    [[nodiscard]] float valueFor (float macroValue) const noexcept { return scale * macroValue + offset; }
};

// The two parameters of each of the four footer macros, in the order they are written.
inline constexpr std::array<std::array<MacroTarget, parametersPerMacro>, numMacros> macroTargets { {
    { { { "drive", 20.0f, 0.0f }, { "feedbackAmount", 0.28f, 0.0f } } },
    { { { "lfo1Depth", 1.0f, 0.0f }, { "reeseSpread", 0.8f, 0.0f } } },
    { { { "subLevel", 90.0f, -90.0f }, { "monoLowFreq", 120.0f, 80.0f } } },
    { { { "noiseLevel", 42.0f, -90.0f }, { "phaseStereo", 1.0f, 0.0f } } },
} };

} // namespace kestrix::ui::workflow
