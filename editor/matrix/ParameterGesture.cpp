#include "editor/matrix/ParameterGesture.h"

#include <cmath>
#include <utility>

namespace kestrix::ui::matrix
{

ParameterGesture::~ParameterGesture()
{
    end();
}

void ParameterGesture::begin (juce::RangedAudioParameter* newParameter)
{
    if (isOpen() || newParameter == nullptr)
        return;

    parameter = newParameter;
    parameter->beginChangeGesture();
}

void ParameterGesture::setValue (float value)
{
    // A value that is no number would reach the host as one; it is dropped instead.
    if (isOpen() && std::isfinite (value))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ParameterGesture::end()
{
    if (!isOpen())
        return;

    // Cleared first, so that a listener reacting to the end sees the gesture closed.
    auto* closing = std::exchange (parameter, nullptr);
    closing->endChangeGesture();
}

void writeAsGesture (juce::RangedAudioParameter* parameter, float value)
{
    ParameterGesture gesture;
    gesture.begin (parameter);
    gesture.setValue (value);
    gesture.end();
}

} // namespace kestrix::ui::matrix
