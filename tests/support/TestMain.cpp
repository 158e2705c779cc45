#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// In a sanitizer build, the options every test program starts with, whether CTest or a person
// runs it: the framework's known reports suppressed, and the first report of undefined behaviour
// ends the run instead of scrolling past. (Visible, so that the sanitizer runtime finds them.)
#ifdef KESTRIX_ASAN_OPTIONS
extern "C" [[gnu::visibility ("default")]] const char* __asan_default_options()
{
    return KESTRIX_ASAN_OPTIONS;
}
#endif

#ifdef KESTRIX_UBSAN_OPTIONS
extern "C" [[gnu::visibility ("default")]] const char* __ubsan_default_options()
{
    return KESTRIX_UBSAN_OPTIONS;
}
#endif

// Every test program runs with JUCE's message manager set up, so that components, timers,
// asynchronous calls and fonts behave as they do in the program.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
