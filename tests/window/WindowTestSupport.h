#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Helpers for tests that run in real windows under a window manager
// (scripts/with_window_manager.sh): they run the message loop while waiting, and send input
// through xdotool the way a user's keyboard would, to whichever window the manager made active.
namespace kestrix::testing::window
{

// Runs the message loop until `done` holds or `timeoutMs` has passed; returns `done()`.
inline bool runLoopUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

// Runs the message loop for a while, for events that may or may not come.
inline void runLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the keyboard focus has stayed on one component for stillMs (at most
// timeoutMs): a view may pass the focus on by a posted call, which lands late on a loaded machine.
inline bool runLoopUntilFocusStaysPut (int stillMs = 300, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto stillSince = juce::Time::getMillisecondCounter();

    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        const auto now = juce::Time::getMillisecondCounter();
        if (auto* nowFocused = juce::Component::getCurrentlyFocusedComponent(); nowFocused != focused)
        {
            focused = nowFocused;
            stillSince = now;
        }
        else if (now - stillSince >= (juce::uint32) stillMs)
        {
            return true;
        }
    }
    return false;
}

// Writes a picture a window test took to the test images' "window" folder as name.png; true when
// it was written whole.
inline bool writeWindowImage (const juce::Image& image, const juce::String& name)
{
    const auto imageFolder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("window");
    imageFolder.createDirectory();
    const auto file = imageFolder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// Runs xdotool and waits for it; true when it succeeded. Its output goes to `output` if given.
inline bool xdotool (const juce::StringArray& arguments, juce::String* output = nullptr)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (!process.start (command))
        return false;

    const auto text = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish (5000) || process.getExitCode() != 0)
        return false;

    if (output != nullptr)
        *output = text.trim();

    return true;
}

// Presses a key combination (xdotool names, e.g. "ctrl+plus", "KP_Add", "Escape") in the
// active window.
inline bool pressKeys (const juce::String& keys)
{
    return xdotool ({ "key", keys });
}

// The X window id of a component's native window, as xdotool prints it; 0 without a peer.
inline juce::uint64 nativeWindowId (const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        return (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle();

    return 0;
}

// The window the window manager made active, 0 when none is.
inline juce::uint64 activeWindowId()
{
    juce::String id;
    return xdotool ({ "getactivewindow" }, &id) ? (juce::uint64) id.getLargeIntValue() : 0;
}

// Whether the window manager made the component's window the active one and it holds focus.
inline bool isActiveWindow (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr && activeWindowId() == nativeWindowId (component) && peer->isFocused();
}

// Waits until the window manager has made the component's window active and it stayed so for a
// moment: focus can bounce once while an earlier window goes away.
inline bool waitUntilSettledActive (const juce::Component& component, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (!runLoopUntil ([&]
                           { return isActiveWindow (component); },
                           timeoutMs))
            return false;

        runLoopFor (250);

        if (isActiveWindow (component))
            return true;
    }

    return false;
}

// Presses Tab with the focus on `from` and tells where that key moved the focus: `reached` is
// false when the key never came to `from` (a late activation of the window had moved the focus
// before it), `landed` is the control focused just after `from` handled it (nullptr while
// nothing is). Input the framework reads together with the key may already have moved the
// focus again by then, so a caller judges `landed` knowing that a focus-in of the window hands
// it to the window's own default.
struct TabResult
{
    bool reached = false;
    juce::Component::SafePointer<juce::Component> landed;
};

inline TabResult pressTabOn (juce::Component& from, int timeoutMs = 10000)
{
    struct Outcome
    {
        bool reached = false;
        bool judged = false;
        juce::Component::SafePointer<juce::Component> landed;
    };

    // Sees the Tab come to `from`, and looks at the focus once the framework has handled it.
    struct TabWatch : public juce::KeyListener
    {
        std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            if (key.isKeyCode (juce::KeyPress::tabKey) && !outcome->reached)
            {
                outcome->reached = true;
                juce::MessageManager::callAsync ([seen = outcome]
                                                 {
                                                     seen->landed = juce::Component::getCurrentlyFocusedComponent();
                                                     seen->judged = true; });
            }
            return false;
        }
    };

    TabWatch watch;
    juce::Component::SafePointer<juce::Component> watched (&from);
    from.addKeyListener (&watch);
    const auto pressed = pressKeys ("Tab");
    const auto outcome = watch.outcome;
    runLoopUntil ([&]
                  { return !pressed || outcome->judged || watched == nullptr; },
                  timeoutMs);
    if (watched != nullptr)
        watched->removeKeyListener (&watch);

    if (!outcome->judged)
        return {};

    return { true, outcome->landed };
}

inline bool isMenuOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

// Shows `menu` on `target` and waits until it is open and stayed so for a moment; `result` gets
// the chosen item id when it closes (0 when dismissed), -1 until then, so it must outlive the
// menu. A menu that the framework closes on its own at once (it does so when a focus change of
// the window manager is still on its way) is shown again, up to three times.
inline bool showMenuAndWait (juce::PopupMenu& menu, juce::Component& target, int& result)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        result = -1;
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                            [&result] (int chosen)
                            { result = chosen; });

        if (!runLoopUntil ([]
                           { return isMenuOpen(); }))
            return false;

        runLoopFor (200);

        if (isMenuOpen())
            return true;

        runLoopUntil ([&result]
                      { return result >= 0; });
    }

    return false;
}

// Asks the window manager to activate the component's window, as a click on it would.
inline bool activate (const juce::Component& component)
{
    const auto id = juce::String (nativeWindowId (component));
    xdotool ({ "windowactivate", "--sync", id });
    return runLoopUntil ([&]
                         { return isActiveWindow (component); });
}

} // namespace kestrix::testing::window
