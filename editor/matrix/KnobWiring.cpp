/*
 * Connects one knob to the modulation matrix and to MIDI learn. wireKnob registers the knob, then
 * installs callbacks for source drops, the source menu, the modulation menu's describe and clear
 * entries, the ring drag that edits the routed slot's amount, MIDI learn and reveal-in-matrix. The
 * callbacks capture the processor by reference and the destination by value, so the processor must
 * outlive the knob's callbacks. Each routing change is followed by showRouteOnKnobs, so every knob
 * of that destination updates at once.
 */
#include "editor/matrix/KnobWiring.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/MatrixHooks.h"
#include "editor/matrix/ModulationOperations.h"
#include "editor/matrix/ParameterGesture.h"
#include "processor/KestrixAudioProcessor.h"

#include <memory>

namespace kestrix::ui::matrix
{
namespace
{
using dovrel::widgets::Knob;

bool assignAndShow (KestrixAudioProcessor& processor, int source, int destination)
{
    // Assigns first, then refreshes the flag on all knobs of the destination, whether or not the
    // assignment succeeded.
    const auto assigned = assignModulationSource (processor, source, destination);
    showRouteOnKnobs (processor.parameters, destination);
    return assigned;
}

juce::RangedAudioParameter* routeAmountParameter (KestrixAudioProcessor& processor, int destination)
{
    // The route is looked up on every call, so after a re-routing the ring reads and edits the
    // slot that now routes into the destination.
    return modulationAmountParameter (processor, findRouteForDestination (processor, destination));
}

// The ring drag's gesture lives in the hooks: replacing them (wiring again) or deleting the knob
// destroys it, which ends a gesture left open.
void installRingHooks (Knob& knob, KestrixAudioProcessor& processor, int destination)
{
    // One gesture object is shared by the begin, set and end hooks, so the three steps of a drag
    // act on the same gesture.
    auto gesture = std::make_shared<ParameterGesture>();

    knob.setModulationAmountHooks (
        [&processor, destination]
        { return amountValue (routeAmountParameter (processor, destination)); },
        [&processor, destination, gesture]
        { gesture->begin (routeAmountParameter (processor, destination)); },
        [gesture] (float amount)
        { gesture->setValue (juce::jlimit (-1.0f, 1.0f, amount)); },
        [gesture]
        { gesture->end(); });
}
} // namespace

void wireKnob (Knob& knob, KestrixAudioProcessor& processor, const juce::String& parameterId, int destination)
{
    registerKnob (knob, processor, parameterId, destination);
    knob.setAcceptsModulationDrops (true);
    // Shows an existing route at once instead of waiting for the next refresh tick.
    knob.setModulated (findRouteForDestination (processor, destination) > 0);

    knob.setOnSourceDropped ([&processor, destination] (int source)
                             { return assignAndShow (processor, source, destination); });

    knob.setModulationSources (knobModulationSourceNames(), [&processor, destination] (int source)
                               { assignAndShow (processor, source, destination); });

    knob.setModulationMenuHooks ([&processor, destination]
                                 { return describeModulation (processor, destination); },
                                 [&processor, destination]
                                 {
                                     clearModulationRoutes (processor, destination);
                                     showRouteOnKnobs (processor.parameters, destination);
                                 });

    installRingHooks (knob, processor, destination);

    // The knob is held through a SafePointer, so the callback does nothing once the knob is
    // deleted; parameterId is captured by copy.
    knob.setOnMidiLearn ([&processor, weakKnob = juce::Component::SafePointer<Knob> (&knob), parameterId]
                         {
                             if (weakKnob != nullptr)
                                 toggleMidiLearn (*weakKnob, processor, parameterId); });

    knob.setOnRevealInMatrix ([&processor, destination]
                              { revealInMatrix (processor, destination); });

    // A knob of a reopened editor shows learning still armed for its parameter.
    knob.setMidiLearnArmed (processor.isMidiLearnPending (parameterId));
}

void toggleMidiLearn (Knob& knob, KestrixAudioProcessor& processor, const juce::String& parameterId)
{
    if (knob.isMidiLearnArmed())
    {
        // Disarming cancels the processor's learn only when it waits for this parameter, so a
        // learn started by another knob is left running.
        if (processor.isMidiLearnPending (parameterId))
            processor.cancelMidiLearn();
        knob.setMidiLearnArmed (false);
    }
    else
    {
        processor.beginMidiLearn (parameterId);
        knob.setMidiLearnArmed (true);
    }

    // Re-reads the processor for every registered knob, so the armed display of each of them
    // follows whatever the processor now waits for.
    showMidiLearnState (processor);
}

} // namespace kestrix::ui::matrix
