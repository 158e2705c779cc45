# Every JUCE module the program uses, compiled once into one static library that the
# plug-in, the standalone program, the tests and the benchmarks all link.
#
# Debian's JUCE carries no copies of zlib, libpng, libjpeg, FLAC or Ogg Vorbis, so the
# system libraries are linked through pkg-config instead.

pkg_check_modules(KESTRIX_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac ogg vorbis vorbisenc vorbisfile)

add_library(kestrix_juce STATIC)

target_link_libraries(kestrix_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_basics
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_events
        juce::juce_data_structures
        juce::juce_core
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::KESTRIX_SYSTEM_CODECS)

target_compile_definitions(kestrix_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_JACK=1 JUCE_JACK_CLIENT_NAME="Kestrix"
    INTERFACE
        $<TARGET_PROPERTY:kestrix_juce,COMPILE_DEFINITIONS>)

target_include_directories(kestrix_juce
    INTERFACE
        $<TARGET_PROPERTY:kestrix_juce,INCLUDE_DIRECTORIES>)

set_target_properties(kestrix_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
