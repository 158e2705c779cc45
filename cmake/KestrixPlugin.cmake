# The two deliverables: the VST3 bundle and the standalone program, both wrapping the same
# processor from kestrix_core.

juce_add_plugin(Kestrix
    PRODUCT_NAME "Kestrix"
    COMPANY_NAME "Ambrel Vexmor"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Qorb
    PLUGIN_CODE Kstx
    FORMATS VST3 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Public, so that the wrapper targets see the module-availability flags of kestrix_juce.
target_link_libraries(Kestrix
    PUBLIC kestrix_core
    PRIVATE juce::juce_recommended_warning_flags)

set(KESTRIX_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Kestrix_artefacts/$<CONFIG>/VST3/Kestrix.vst3")

# The standalone program runs an application of its own (standalone/) instead of the
# framework's, so that its window keeps its keys in the program's one settings store.
file(GLOB kestrix_standalone_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/standalone/*.cpp")
target_sources(Kestrix_Standalone PRIVATE ${kestrix_standalone_sources})
target_compile_definitions(Kestrix_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_include_directories(Kestrix_Standalone PRIVATE "${CMAKE_SOURCE_DIR}")
