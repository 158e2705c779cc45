#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrix::ui::matrix
{

// One host change gesture on a parameter chosen when it begins. Writes and the end go to that
// parameter, whatever the caller would look up later; a write or an end with no open gesture
// and a second begin do nothing, and an open gesture is ended when the tracker goes. So every
// begin the host sees has exactly one end on the same parameter. Message thread only.
class ParameterGesture
{
public:
    ParameterGesture() = default;
    ~ParameterGesture();

    // Opens a gesture on the parameter; nothing when it is null or a gesture is already open.
    void begin (juce::RangedAudioParameter* parameter);

    // Sets the open gesture's parameter to a value in its own range (clamped to the range),
    // notifying the host; nothing when no gesture is open.
    void setValue (float value);

    // Closes the open gesture; nothing when none is open.
    void end();

    [[nodiscard]] bool isOpen() const noexcept { return parameter != nullptr; }
    [[nodiscard]] juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

private:
    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ParameterGesture)
};

// Writes a value in the parameter's own range as one complete host gesture: begin, set
// notifying the host, end. Nothing when the parameter is null.
void writeAsGesture (juce::RangedAudioParameter* parameter, float value);

} // namespace kestrix::ui::matrix
