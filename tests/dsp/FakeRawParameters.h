#pragma once

#include <dsp/RawParameterLookup.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

// Raw parameter values by id, standing in for the parameter tree of units that bind to one.
class FakeRawParameters
{
public:
    void set (const std::string& id, float value)
    {
        auto& slot = values[id];
        if (slot == nullptr)
            slot = std::make_unique<std::atomic<float>> (value);
        else
            slot->store (value);
    }

    [[nodiscard]] kestrix::dsp::RawParameterLookup lookup() const
    {
        return [this] (const juce::String& id) -> const std::atomic<float>*
        {
            const auto found = values.find (id.toStdString());
            return found != values.end() ? found->second.get() : nullptr;
        };
    }

private:
    std::map<std::string, std::unique_ptr<std::atomic<float>>> values;
};
