/*
 * Checks the editor's timer tick and the chrome it feeds. This covers the glide-time text, and the
 * output level, sample rate, CPU and voice readouts read from the processor. It also covers the
 * audio readout, which stays at NO AUDIO until a block has run, and the preset strip's name,
 * position and dirty marker, which follow the processor's preset at the next tick. The tests call
 * timerCallback directly, so each tick happens exactly where the test places it.
 */
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using kestrix::ui::Editor;

namespace
{

void setParameter (KestrixAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // convertTo0to1 maps a value in the parameter's own units, such as 0.25 s of glide, into its
    // normalised range. A missing id fails the ASSERT and returns from this helper only.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const kestrix::presets::Catalogue::Entry& catalogueEntry (int position)
{
    // Built once and shared by every test in this file.
    static const kestrix::presets::Catalogue catalogue;
    // Positions are 1-based, as on the preset strip. Position 0, or one past the end, makes at()
    // throw.
    return *catalogue.allEntries().at (static_cast<size_t> (position - 1));
}

} // namespace

TEST (EditorGlideText, MillisecondsBelowOneSecondThenSecondsWithOneDecimal)
{
    struct Case
    {
        double seconds;
        const char* text;
    };

    // Below one second, time is rounded to whole milliseconds: 0.0125 s is 12.5 ms, shown as 13
    // ms, and 0.9994 s is 999.4 ms, shown as 999 ms, so it stays in milliseconds. Negative and NaN
    // times show 0 ms. From one second up, one decimal is shown: 1.34 s becomes 1.3 s.
    const Case cases[] {
        { 0.0, "0 ms" },
        { 0.0004, "0 ms" },
        { -1.0, "0 ms" },
        { std::numeric_limits<double>::quiet_NaN(), "0 ms" },
        { 0.001, "1 ms" },
        { 0.0125, "13 ms" },
        { 0.25, "250 ms" },
        { 0.9994, "999 ms" },
        { 1.0, "1.0 s" },
        { 1.5, "1.5 s" },
        { 1.34, "1.3 s" },
        { 10.0, "10.0 s" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kestrix::ui::formatGlideTime (c.seconds), c.text) << c.seconds;
}

TEST_F (EditorFixture, TimerPushesTheProcessorsLiveValuesIntoTheChrome)
{
    auto& opened = openEditor();
    // The rate is set without prepareToPlay, and one tick is enough for the footer to show 44100.
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.outputLevelDb.store (-12.5f);
    processor.cpuLoad.store (12.25f);
    setParameter (processor, "legato", 1.0f);
    setParameter (processor, "glideTime", 0.25f);

    opened.timerCallback();

    EXPECT_FLOAT_EQ (opened.getHeader().getOutputLevelDb(), -12.5f);
    EXPECT_DOUBLE_EQ (opened.getFooter().getSampleRate(), 44100.0);
    EXPECT_FLOAT_EQ (opened.getFooter().getCpuPercent(), 12.25f);
    // Legato 1 shows LEG, and the 0.25 s glide shows as 250 ms. After the changes below it reads
    // RETRIG and 1.5 s.
    EXPECT_EQ (opened.getFooter().getVoiceText(), "LEG / GLIDE 250 ms");

    setParameter (processor, "legato", 0.0f);
    setParameter (processor, "glideTime", 1.5f);
    opened.timerCallback();
    EXPECT_EQ (opened.getFooter().getVoiceText(), "RETRIG / GLIDE 1.5 s");
}

TEST_F (EditorFixture, TheAudioReadoutSaysNoAudioUntilBlocksRun)
{
    auto& opened = openEditor();
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.cpuLoad.store (3.5f);
    // This holds even before the first tick.
    EXPECT_EQ (opened.getFooter().getAudioText(), "NO AUDIO") << "no block has run: no device is open";

    // The rate and CPU load are set, but with no block run the readout must stay at NO AUDIO.
    opened.timerCallback();
    EXPECT_EQ (opened.getFooter().getAudioText(), "NO AUDIO");

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // One processed block is what switches the readout to running.
    processor.processBlock (buffer, midi);
    opened.timerCallback();
    EXPECT_TRUE (opened.getFooter().isAudioRunning());
    EXPECT_EQ (opened.getFooter().getSampleRate(), 48000.0);
}

TEST_F (EditorFixture, OpensOnTheFactoryPresetTheProcessorHolds)
{
    const auto& third = catalogueEntry (3);
    // The "factory:" prefix plus the entry's XML is the source the editor matches against the
    // catalogue, which is why it opens on position 3.
    processor.setPresetNameAndSource (third.displayName, "factory:" + third.xml);

    auto& opened = openEditor();
    auto& strip = opened.getHeader().getPresetNavStrip();
    EXPECT_EQ (opened.getPresetIndex(), 3);
    EXPECT_EQ (strip.getPosition(), 3);
    EXPECT_EQ (strip.getCount(), kestrix::presets::Catalogue().totalCount());
    EXPECT_EQ (strip.getPresetName(), third.displayName);
    EXPECT_FALSE (strip.isDirty());
}

TEST_F (EditorFixture, AnEmptyPresetNameShowsTheCatalogueEntryAndTheDirtyMarkerFollowsWithinOneTick)
{
    const auto& third = catalogueEntry (3);
    processor.setPresetNameAndSource (third.displayName, "factory:" + third.xml);
    auto& opened = openEditor();
    // With the name and source emptied, the strip keeps showing entry 3 and stays clean after the
    // tick.
    processor.setPresetNameAndSource ({}, {});
    opened.timerCallback();

    auto& strip = opened.getHeader().getPresetNavStrip();
    EXPECT_EQ (strip.getPresetName(), third.displayName);
    EXPECT_FALSE (strip.isDirty());
    EXPECT_FALSE (opened.getFooter().isDirty());

    // Changing a parameter marks the processor dirty. The next tick adds " *" to the shown name
    // and marks the footer dirty.
    setParameter (processor, "filterCutoff", 900.0f);
    ASSERT_TRUE (processor.presetDirty.load());
    opened.timerCallback();
    EXPECT_TRUE (strip.isDirty());
    EXPECT_EQ (strip.getShownName(), third.displayName + " *");
    EXPECT_TRUE (opened.getFooter().isDirty());

    processor.setPresetNameAndSource ("Saved", "user:/tmp/Saved.xml"); // clears the dirty flag
    opened.timerCallback();
    EXPECT_EQ (strip.getShownName(), "Saved");
    EXPECT_FALSE (opened.getFooter().isDirty());
}

TEST_F (EditorFixture, AStateRestoredWhileOpenShowsItsPresetAtTheNextTick)
{
    const auto& fifth = catalogueEntry (5);
    const auto& second = catalogueEntry (2);

    KestrixAudioProcessor other;
    other.setPresetNameAndSource (fifth.displayName, "factory:" + fifth.xml);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setPresetNameAndSource (second.displayName, "factory:" + second.xml);
    auto& opened = openEditor();
    auto& strip = opened.getHeader().getPresetNavStrip();
    ASSERT_EQ (strip.getPresetName(), second.displayName);
    const auto dirtyBefore = processor.presetDirty.load();

    // The state carries the fifth entry's preset, and the tick must take it from the processor
    // even though the dirty flag has not changed.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_EQ (processor.presetDirty.load(), dirtyBefore); // the dirty flag alone would show nothing
    opened.timerCallback();

    EXPECT_EQ (strip.getPresetName(), fifth.displayName);
    EXPECT_EQ (opened.getPresetIndex(), 5);
    EXPECT_EQ (strip.getPosition(), 5);

    // A user preset restored the same way keeps the position and shows its own name.
    other.setPresetNameAndSource ("My Bass", "user:/somewhere/My Bass.xml");
    other.getStateInformation (state);
    // The same state block is reused with the user preset's state.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    opened.timerCallback();
    EXPECT_EQ (strip.getPresetName(), "My Bass");
    // A user preset has no catalogue position, so the strip keeps the last one, 5.
    EXPECT_EQ (strip.getPosition(), 5);
}

TEST_F (EditorFixture, RenamingFromTheStripReachesTheProcessorAndTheHeader)
{
    auto& opened = openEditor();
    auto& strip = opened.getHeader().getPresetNavStrip();
    // Called directly, as the strip would call it after an edit. The name must reach both the
    // processor and the strip.
    strip.onRename ("Night Drive");
    EXPECT_EQ (processor.getPresetName(), "Night Drive");
    EXPECT_EQ (strip.getPresetName(), "Night Drive");
}
