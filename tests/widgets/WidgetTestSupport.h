#pragma once

#include "support/MouseEvents.h"
#include "support/ParameterHostProcessor.h"
#include "widgets/Theme.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// Helpers for the widget library's tests: parameters in a small processor, a recorder of what
// the host would see, hand-made mouse events, and paints saved as PNG images.
namespace widgettest
{

// A processor that only carries parameters for controls to bind to.
class ParameterHost : public testsupport::ParameterHostProcessor
{
public:
    ParameterHost()
        : ParameterHostProcessor (makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "Cutoff",
                                                                 juce::NormalisableRange<float> (0.2f, 1.0f), 0.6f));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "curve", 1 }, "Curve",
                                                                  juce::StringArray { "Lin", "Exp", "Log" }, 0));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "power", 1 }, "Power",
                                                                  juce::StringArray { "Off", "On" }, 1));
        return layout;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }
    juce::AudioParameterChoice& choice (const juce::String& id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    }
};

// Records what a host sees of one parameter: "begin", "end" and "set <value>" with the value in
// the parameter's own units, rounded to 4 decimals.
class HostRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float normalised) override
    {
        events.push_back ("set " + formatValue (parameter.convertFrom0to1 (normalised)));
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    static std::string formatValue (double value)
    {
        auto text = juce::String (value, 4);
        return text == "-0.0000" ? "0.0000" : text.toStdString();
    }

    juce::RangedAudioParameter& parameter;
    std::vector<std::string> events;
};

using testsupport::leftButton;
using testsupport::mouseAt;

// Runs the message loop long enough for posted calls to arrive.
inline void runMessageLoop (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Whether windows can be shown (a display is present); menus and the clipboard need one.
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The component and its children painted into an image of its size.
inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline bool hasVisiblePixels (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}

// Writes the image as <name>.png into the test images folder, laid over the panel colour so
// that light marks stay visible in an image viewer.
inline void saveImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    juce::Image backed (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (backed);
        g.fillAll (dovrel::Theme::makeDefault().colour (dovrel::ColourToken::surfacePanel));
        g.drawImageAt (image, 0, 0);
    }

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (backed, stream));
}

// Paints the component in its current state, checks that something was drawn and saves it.
inline juce::Image paintAndSave (juce::Component& component, const juce::String& name)
{
    auto image = paintToImage (component);
    EXPECT_TRUE (hasVisiblePixels (image)) << name;
    saveImage (image, name);
    return image;
}

inline bool coloursClose (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance && std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) <= tolerance;
}

// Puts the default library theme back after a test that installs its own.
class ThemeGuard
{
public:
    ~ThemeGuard() { dovrel::Theme::setCurrent (dovrel::Theme::makeDefault()); }
};

} // namespace widgettest
