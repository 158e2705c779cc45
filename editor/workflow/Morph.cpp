/*
 * Blends two saved parameter states. morphParameters walks the children of the first, pairs each
 * with the child of the second that has the same id, and writes the value from morphedValue to the
 * processor's parameter of that id.
 */
#include "editor/workflow/Morph.h"

#include "editor/matrix/ParameterGesture.h"

#include <cmath>

namespace kestrix::ui::workflow
{

float morphedValue (const juce::RangedAudioParameter& parameter, float a, float b, float fraction)
{
    // Only choice and bool parameters count as discrete. An integer parameter takes the
    // interpolated value, so 2 to 5 at 0.25 gives 2.75.
    const auto isDiscrete = dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;

    if (isDiscrete)
        return fraction < 0.5f ? a : b;

    return a + (b - a) * fraction;
}

void morphParameters (KestrixAudioProcessor& processor, const juce::ValueTree& a, const juce::ValueTree& b, float fraction)
{
    if (!std::isfinite (fraction))
        return;

    // A fraction of 1.7 becomes 1 here, which writes b's values.
    fraction = juce::jlimit (0.0f, 1.0f, fraction);
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    for (const auto& childA : a)
    {
        if (!childA.hasProperty (idProperty) || !childA.hasProperty (valueProperty))
            continue;

        const auto id = childA[idProperty].toString();
        // When b holds several children with this id, the first one found is used.
        const auto childB = b.getChildWithProperty (idProperty, id);
        auto* parameter = processor.parameters.getParameter (id);

        if (!childB.isValid() || !childB.hasProperty (valueProperty) || parameter == nullptr)
            continue;

        const auto valueA = static_cast<float> (childA[valueProperty]);
        const auto valueB = static_cast<float> (childB[valueProperty]);
        matrix::writeAsGesture (parameter, morphedValue (*parameter, valueA, valueB, fraction));
    }
}

} // namespace kestrix::ui::workflow
