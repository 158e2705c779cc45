# The program's own code, one static library per layer so that each layer (and its tests)
# builds on its own. The layers point one way: editor -> ui -> widgets; processor -> dsp, presets.

function(kestrix_add_layer name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    if(NOT sources MATCHES "\\.cpp")
        # A layer with no code yet still links, so that its dependants configure.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE kestrix_juce ${ARGN})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name}
        PUBLIC kestrix_juce
        PRIVATE juce::juce_recommended_warning_flags)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

kestrix_add_layer(kestrix_dsp dsp)
kestrix_add_layer(kestrix_presets presets $<TARGET_NAME_IF_EXISTS:kestrix_resources>)
kestrix_add_layer(kestrix_processor processor kestrix_dsp kestrix_presets)
kestrix_add_layer(kestrix_widgets widgets)
kestrix_add_layer(kestrix_ui ui kestrix_widgets kestrix_processor)
# The settings panel shows the version this build carries.
target_compile_definitions(kestrix_ui PRIVATE KESTRIX_VERSION_STRING="${PROJECT_VERSION}")
kestrix_add_layer(kestrix_editor editor kestrix_ui)

# Everything the two deliverables carry.
add_library(kestrix_core INTERFACE)
target_link_libraries(kestrix_core INTERFACE kestrix_processor kestrix_widgets kestrix_editor)
