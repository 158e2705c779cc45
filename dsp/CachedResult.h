#pragma once

#include <tuple>

namespace kestrix::dsp
{

// The voice's control path runs once per host sample, but most settings stand still for
// seconds. These two helpers keep the costly functions (powers, exponentials, coefficient sets)
// off that path without changing a single result: the work is redone only when an argument
// changes. A NaN argument never compares equal, so it is always passed on.

// Tells whether the arguments differ from those of the last call.
template <typename... Arguments>
class ArgumentsChange
{
public:
    // True on the first call, after forget(), and whenever an argument differs from last time.
    [[nodiscard]] bool changed (Arguments... arguments) noexcept
    {
        const std::tuple<Arguments...> key{ arguments... };
        if (known && key == lastArguments)
            return false;

        lastArguments = key;
        known = true;
        return true;
    }

    void forget() noexcept { known = false; }

private:
    std::tuple<Arguments...> lastArguments{};
    bool known = false;
};

// The result of a function, recomputed only when one of its arguments changes.
template <typename Result, typename... Arguments>
class CachedResult
{
public:
    template <typename Compute>
    [[nodiscard]] Result get (Compute&& compute, Arguments... arguments) noexcept
    {
        if (change.changed (arguments...))
            lastResult = compute (arguments...);
        return lastResult;
    }

    void forget() noexcept { change.forget(); }

private:
    ArgumentsChange<Arguments...> change;
    Result lastResult{};
};

} // namespace kestrix::dsp
