#pragma once

#include "dsp/BitCrusher.h"
#include "dsp/ModFx.h"
#include "dsp/OutputFade.h"
#include "dsp/PlateReverb.h"
#include "dsp/StereoDelay.h"
#include "dsp/SynthEngine.h"
#include "processor/HeldNoteStack.h"
#include "processor/ParameterSnapshot.h"
#include "processor/UiEventQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The one audio processor of both deliverables: parameters, state, MIDI, MIDI learn, the event
// queue from the editor, preset application, the voice engine and the effects chain.
class KestrixAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer
{
public:
    KestrixAudioProcessor();
    ~KestrixAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Kestrix"; }
    // The highest sample rate played: twice the highest an audio interface offers (768 kHz). The
    // buffers sized from it then take some 50 MB; a rate beyond, or one that is not finite and
    // positive, is refused, and so is one whose buffers cannot be had: nothing is sized from it,
    // and processing gives silence until a rate that can be played is prepared.
    static constexpr double maxSampleRate = 1536000.0;
    [[nodiscard]] static bool isPlayableSampleRate (double sampleRate) noexcept;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The host's bypass: silence, with the notes played meanwhile kept for the return.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // The editor comes from the plug-in's entry point, so that the processor (and its tests)
    // link without it; without a factory createEditor gives the framework's generic editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (KestrixAudioProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts and conformance checks reject a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Restores a state as setStateInformation does. A refused block changes nothing, and the
    // result says why in words that follow its file's name ("is not a saved state", "has a
    // document type declaration", ...).
    [[nodiscard]] juce::Result restoreState (const void* data, int sizeInBytes);

    // How many states were restored: a restore is noticed even when it brings back the name and
    // source shown before.
    [[nodiscard]] juce::uint32 getRestoreCount() const noexcept { return restoreCount.load(); }

    // Told of every restore, on the thread that restored, once the name and source are in place:
    // the plug-in's entry point has the restored preset's file taken as it is on disk then.
    using RestoreObserver = void (*) (KestrixAudioProcessor&);
    static void setRestoreObserver (RestoreObserver observer) noexcept;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Editor events (message thread only; the audio thread applies them at its next block).
    // Each returns false when the queue was full and the event was dropped.
    bool queueNoteOn (int note, float velocity);
    bool queueNoteOff (int note);
    bool queuePitchBend (float bend);
    bool queueModWheel (float value);
    bool queueAftertouch (float value);
    bool queueAllNotesOff();

    // Ends every note the editor started, centres the pitch bend and clears the pressure at the
    // next block, after the events already queued. Takes no slot in the queue, so it still works
    // when the queue is full and the editor is going away.
    void endEditorNotes() noexcept { uiEvents.requestEnd(); }

    // MIDI learn (message thread).
    void beginMidiLearn (const juce::String& parameterId);
    void cancelMidiLearn();
    [[nodiscard]] bool isMidiLearnPending (const juce::String& parameterId) const;
    [[nodiscard]] int findParameterIndex (const juce::String& parameterId) const;
    [[nodiscard]] int getMidiLearnBinding (int controller) const;

    // Presets and state (message thread).
    bool applyPresetXml (const juce::XmlElement& preset);
    // Replaces the whole parameter state as one cut in the sound, as a preset load does, but
    // with the changes counted as edits (a snapshot recall).
    void replaceParameterState (const juce::ValueTree& state);
    [[nodiscard]] std::unique_ptr<juce::XmlElement> copyStateXml();
    [[nodiscard]] juce::String getPresetName() const;
    [[nodiscard]] juce::String getPresetSource() const;
    void setPresetName (const juce::String& name);
    void setPresetNameAndSource (const juce::String& name, const juce::String& source);

    [[nodiscard]] int getActiveView() const noexcept { return activeView.load(); }
    void setActiveView (int view) noexcept { activeView.store (view); }

    // The tempo that block processing last read from the host, or 0 when the host gave none.
    [[nodiscard]] float getHostTempo() const noexcept { return hostTempo.load (std::memory_order_relaxed); }

    // The value of parameter parameterIndex (as findParameterIndex gives) that the last block
    // rendered with. On the audio thread, or while no block runs.
    [[nodiscard]] float getRenderedParameterValue (int parameterIndex) const noexcept;

    //==============================================================================
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;
    kestrix::dsp::SynthEngine engine;

    std::atomic<bool> presetDirty { false };
    std::atomic<float> outputLevelDb { -120.0f };
    std::atomic<float> cpuLoad { 0.0f };
    // Blocks processed so far, bypassed or not (wraps around): while it stands still, no audio
    // runs, whatever the last load and sample rate say.
    std::atomic<std::uint32_t> processedBlocks { 0 };

private:
    class DirtyTracker : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit DirtyTracker (KestrixAudioProcessor& processor)
            : owner (processor)
        {
        }
        void parameterChanged (const juce::String& parameterID, float newValue) override;

    private:
        KestrixAudioProcessor& owner;
    };

    void timerCallback() override;

    // Sizes everything from a playable rate; may throw std::bad_alloc.
    void prepareForRate (double sampleRate, int maximumBlockSize);

    // Block processing.
    void applyUiEvent (const kestrix::UiEvent& event) noexcept;
    void applyMidiMessage (const juce::MidiMessage& message) noexcept;
    void handleNoteOn (int note, float velocity) noexcept;
    void handleNoteOff (int note) noexcept;
    void releaseAllNotes() noexcept;
    void drainUiEvents() noexcept;
    void applyEditorNotesEnd() noexcept;
    void handleController (int controller, int value) noexcept;
    void applyMidiLearn (int controller, int value) noexcept;
    bool announcePendingMovesAsTheyStand();
    static void announceAsItStands (juce::AudioProcessorParameter& parameter);
    void applyVoiceCommand (const kestrix::VoiceCommand& command) noexcept;
    void updateTempo() noexcept;
    void updateOutputMeter (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateCpuLoad (int64_t startTicks, int numSamples) noexcept;

    // Cuts at a load and at the bypass.
    void followParameterLoads() noexcept;
    [[nodiscard]] bool isAudible() const noexcept;
    void cutToLoadedValues() noexcept;
    void resetEffects() noexcept;
    void enterBypass() noexcept;
    void leaveBypass() noexcept;
    void startWaitingNote() noexcept;

    // Effects chain.
    void bindFxParameters();
    void updateFxParameters() noexcept;
    void processFxChain (juce::AudioBuffer<float>& buffer) noexcept;

    // Presets.
    void migrateState (juce::ValueTree& tree) const;
    void installParameterTree (const juce::ValueTree& tree);
    void loadInitPreset();
    void restoreMidiLearn();
    void restoreUiState();
    void writeCurrentValues (juce::ValueTree& copy) const;

    kestrix::dsp::StereoDelay delay;
    kestrix::dsp::PlateReverb reverb;
    kestrix::dsp::BitCrusher crusher;
    kestrix::dsp::ModFx modFxLeft, modFxRight;
    std::array<const std::atomic<float>*, 24> fxParams {};

    kestrix::HeldNoteStack heldNotes;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawValues;
    kestrix::ParameterSnapshot renderValues; // what the engine and the effects read
    const std::atomic<float>* syncBpmValue = nullptr;
    const std::atomic<float>* legatoValue = nullptr;

    std::array<std::atomic<int>, 128> midiLearnMap;
    std::atomic<int> pendingLearnIndex { -1 };
    std::unique_ptr<std::atomic<uint8_t>[]> pendingNotifyFlags;
    size_t pendingNotifyCount = 0;

    kestrix::UiEventQueue uiEvents;
    std::atomic<float> hostTempo { 0.0f };

    juce::CriticalSection presetLock;
    juce::String presetName, presetSource;
    std::atomic<int> activeView { 0 };
    std::atomic<bool> loadingPreset { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<juce::uint32> restoreCount { 0 };

    // Audio thread.
    kestrix::dsp::OutputFade outputFade;
    bool cutPending = false; // a load was seen and the new values are not yet taken
    bool rateRefused = false; // the last rate prepared was no rate to play at: silence until one is
    bool bypassed = false;
    bool noteWaits = false; // a key went down while the sound was cut: it sounds once it is back
    float lastOutputPeak = 0.0f;

    DirtyTracker dirtyTracker { *this };

    static std::atomic<EditorFactory> editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrixAudioProcessor)
};
