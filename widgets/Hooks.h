#pragma once

#include <utility>

namespace dovrel::widgets
{

// Calls an owner-installed hook; an empty one is skipped.
template <typename Function, typename... Args>
void callIfSet (const Function& function, Args&&... args)
{
    if (function != nullptr)
        function (std::forward<Args> (args)...);
}

} // namespace dovrel::widgets
