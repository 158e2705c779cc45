# The data files the program carries inside itself: 68 factory presets, their manifest, the six
# typefaces and the logo, compiled by juceaide into the namespace BinaryData. A file's resource
# name is its file name with "." turned into "_" and other non-identifier characters dropped
# ("init_clean.xml" -> init_clean_xml, "Inter-Regular.otf" -> InterRegular_otf).

set(KESTRIX_RESOURCES_DIR "${CMAKE_SOURCE_DIR}/resources")

file(GLOB kestrix_preset_files CONFIGURE_DEPENDS "${KESTRIX_RESOURCES_DIR}/presets/*.xml")

set(kestrix_resource_files
    ${kestrix_preset_files}
    "${KESTRIX_RESOURCES_DIR}/manifest.xml"
    "${KESTRIX_RESOURCES_DIR}/fonts/Inter-Regular.otf"
    "${KESTRIX_RESOURCES_DIR}/fonts/Inter-Italic.otf"
    "${KESTRIX_RESOURCES_DIR}/fonts/Inter-SemiBold.otf"
    "${KESTRIX_RESOURCES_DIR}/fonts/Inter-ExtraBold.otf"
    "${KESTRIX_RESOURCES_DIR}/fonts/InterDisplay-Regular.otf"
    "${KESTRIX_RESOURCES_DIR}/fonts/InterDisplay-ExtraBold.otf"
    "${KESTRIX_RESOURCES_DIR}/icon_1024.png")

juce_add_binary_data(kestrix_resources SOURCES ${kestrix_resource_files})

# juce_add_binary_data regenerates only when the list of files changes; make an edited preset,
# manifest, font or logo rebuild the arrays too.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_kestrix_resources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${kestrix_resource_files})

# Linked into the VST3 module, which is a shared library.
set_target_properties(kestrix_resources PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
