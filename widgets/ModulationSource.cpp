/*
 * Turns a drag description into a modulation source number: integers are returned as int, the
 * seven known id strings map to firstDroppableSource onward in list order, and anything else gives
 * 0.
 */
#include "widgets/ModulationSource.h"

#include <array>

namespace dovrel::widgets
{

int modulationSourceIndex (const juce::var& description)
{
    if (description.isInt() || description.isInt64())
        return static_cast<int> (description);

    if (!description.isString())
        return 0;

    static constexpr std::array<const char*, 7> sourceIds{ "velocity", "key", "modwheel", "aftertouch",
                                                           "lfo1", "dcw1Env", "dcw2Env" };
    const auto text = description.toString();

    // The list position sets the number: "velocity" at 0 gives 1, "dcw2Env" at 6 gives 7.
    for (size_t i = 0; i < sourceIds.size(); ++i)
        if (text == sourceIds[i])
            return static_cast<int> (i) + firstDroppableSource;

    return 0;
}

} // namespace dovrel::widgets
