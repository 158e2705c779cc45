#pragma once

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeWalk.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace chrometest
{

// Runs the message loop so that posted calls (text editor callbacks, deletions, parameter
// updates) arrive.
inline void runMessageLoop (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A mouse event on a component at a local position, as the framework would deliver it.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position.toFloat(),
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position.toFloat(),
             now,
             clicks,
             false };
}

// Applies a built-in theme to the palette and the widget library for one test; restores
// "dark" afterwards.
struct ScopedTheme
{
    explicit ScopedTheme (const juce::String& id) { apply (id); }
    ~ScopedTheme() { apply ("dark"); }

    static void apply (const juce::String& id)
    {
        kestrix::ui::theme::applyBuiltInTheme (id);
        kestrix::ui::theme::syncLibraryTheme();
    }
};

// "dark" with its ground, surface and panel colours as translucent as a theme may make them.
inline constexpr const char* translucentPanelTheme = R"({ "bg": { "ground": "#800B0B0A", "surface": "#80131617", "panel": "#80070808" } })";

// The light theme the pictures use beside "dark": the first light record of the table.
inline juce::String lightThemeId()
{
    return kestrix::ui::theme::builtInThemes()[15].id;
}

inline juce::File imagesFolder()
{
    return juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("chrome");
}

// Paints the component (with its children) on the theme's ground colour and writes a PNG.
inline juce::Image paintToPng (juce::Component& component, const juce::String& fileName, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        juce::Graphics g (image);
        g.fillAll (ground);
        component.paintEntireComponent (g, true);
    }

    const auto folder = imagesFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return image;
}

// Counts the host-facing reports of a processor's parameters: gesture begins and ends, and
// value changes, by parameter id.
class GestureCounter : public juce::AudioProcessorListener
{
public:
    explicit GestureCounter (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[idOf (index)]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[idOf (index)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[idOf (index)]; }

    int beginsOf (const juce::String& id) const { return countOf (begins, id); }
    int endsOf (const juce::String& id) const { return countOf (ends, id); }
    int changesOf (const juce::String& id) const { return countOf (changes, id); }
    int totalBegins() const { return total (begins); }
    int totalEnds() const { return total (ends); }

    void reset()
    {
        begins.clear();
        ends.clear();
        changes.clear();
    }

private:
    juce::String idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return juce::String (index);
    }

    static int countOf (const std::map<juce::String, int>& counts, const juce::String& id)
    {
        const auto found = counts.find (id);
        return found == counts.end() ? 0 : found->second;
    }

    static int total (const std::map<juce::String, int>& counts)
    {
        int sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    juce::AudioProcessor& processor;
    std::map<juce::String, int> begins, ends, changes;
};

} // namespace chrometest
