# Debian's JUCE with the project's own mends to it.
#
# JUCE comes from Debian's juce-modules-source and juce-tools; the faults found in it are mended
# by the patches in patches/juce/, one file per fault, each opening with a line on what it mends.
# At configure time the package's modules are copied into the build folder, the patches are
# applied to the copy, and the package's own CMake configuration is loaded pointing at the copy,
# so every target builds from the mended sources. The copy is made again only when the package
# or a patch changes, and then only its changed files are rewritten. A patch that no longer
# applies stops the configuration.

set(KESTRIX_JUCE_VERSION 7.0.5)
set(KESTRIX_JUCE_PATCHES_DIR "${CMAKE_SOURCE_DIR}/patches/juce")
set(KESTRIX_JUCE_COPY_DIR "${CMAKE_BINARY_DIR}/juce")

find_path(KESTRIX_JUCE_PACKAGE_DIR JUCEConfig.cmake
    PATHS ${CMAKE_SYSTEM_PREFIX_PATH}
    PATH_SUFFIXES "lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${KESTRIX_JUCE_VERSION}"
                  "lib/cmake/JUCE-${KESTRIX_JUCE_VERSION}"
    NO_DEFAULT_PATH)
if(NOT KESTRIX_JUCE_PACKAGE_DIR)
    message(FATAL_ERROR "JUCE ${KESTRIX_JUCE_VERSION} not found: install Debian's juce-modules-source and juce-tools (scripts/setup.sh does).")
endif()

find_program(KESTRIX_PATCH_PROGRAM patch)
if(NOT KESTRIX_PATCH_PROGRAM)
    message(FATAL_ERROR "The program patch is needed to mend JUCE: install Debian's patch package (scripts/setup.sh does).")
endif()

# The package's configuration names the folder of its modules; the copy replaces it.
file(READ "${KESTRIX_JUCE_PACKAGE_DIR}/JUCEConfig.cmake" kestrix_juce_config)
if(NOT kestrix_juce_config MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
    message(FATAL_ERROR "${KESTRIX_JUCE_PACKAGE_DIR}/JUCEConfig.cmake no longer names its modules folder as JUCE ${KESTRIX_JUCE_VERSION} did; cmake/PatchedJuce.cmake needs updating.")
endif()
set(kestrix_juce_modules_source "${CMAKE_MATCH_1}")
set(kestrix_juce_modules_copy "${KESTRIX_JUCE_COPY_DIR}/modules")

file(GLOB kestrix_juce_patches CONFIGURE_DEPENDS "${KESTRIX_JUCE_PATCHES_DIR}/*.patch")
list(SORT kestrix_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kestrix_juce_patches} "${KESTRIX_JUCE_PACKAGE_DIR}/JUCEConfig.cmake")

# What the copy was made from: the package's configuration, its module files (by name and time,
# which an update of the package changes) and every patch (by content).
file(GLOB_RECURSE kestrix_juce_module_files LIST_DIRECTORIES FALSE "${kestrix_juce_modules_source}/*")
set(kestrix_juce_sources_seen "")
foreach(module_file IN LISTS kestrix_juce_module_files)
    file(TIMESTAMP "${module_file}" module_file_time "%s" UTC)
    string(APPEND kestrix_juce_sources_seen "${module_file} ${module_file_time}\n")
endforeach()
string(SHA256 kestrix_juce_stamp "${kestrix_juce_config}${kestrix_juce_sources_seen}")
foreach(patch_file IN LISTS kestrix_juce_patches)
    file(SHA256 "${patch_file}" patch_hash)
    string(APPEND kestrix_juce_stamp " ${patch_hash}")
endforeach()

set(kestrix_juce_stamp_file "${KESTRIX_JUCE_COPY_DIR}/mended-from.txt")
set(kestrix_juce_previous_stamp "")
if(EXISTS "${kestrix_juce_stamp_file}")
    file(READ "${kestrix_juce_stamp_file}" kestrix_juce_previous_stamp)
endif()

if(NOT kestrix_juce_previous_stamp STREQUAL kestrix_juce_stamp)
    message(STATUS "Copying JUCE's modules from ${kestrix_juce_modules_source} and applying patches/juce")
    set(kestrix_juce_staging "${KESTRIX_JUCE_COPY_DIR}/staging")
    file(REMOVE "${kestrix_juce_stamp_file}")
    file(REMOVE_RECURSE "${kestrix_juce_staging}")
    file(COPY "${kestrix_juce_modules_source}/" DESTINATION "${kestrix_juce_staging}")

    foreach(patch_file IN LISTS kestrix_juce_patches)
        get_filename_component(patch_name "${patch_file}" NAME)
        execute_process(
            COMMAND "${KESTRIX_PATCH_PROGRAM}" --strip=1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    --directory "${kestrix_juce_staging}" --input "${patch_file}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            # Without the stamp, the next configuration starts again from the package's sources.
            file(REMOVE_RECURSE "${kestrix_juce_staging}")
            message(FATAL_ERROR "patches/juce/${patch_name} no longer applies to JUCE's modules in "
                                "${kestrix_juce_modules_source} (a different JUCE than ${KESTRIX_JUCE_VERSION}?). "
                                "Check whether that JUCE mends the fault itself, then update or remove the patch.\n"
                                "${patch_output}")
        endif()
        message(STATUS "  applied ${patch_name}")
    endforeach()

    # Only the files whose bytes changed are written into the copy, with the time of writing, so
    # the build recompiles exactly what they reach, even when a file goes back to the package's
    # own (older) version because a patch was removed or the package changed.
    file(GLOB_RECURSE staged_files LIST_DIRECTORIES FALSE RELATIVE "${kestrix_juce_staging}" "${kestrix_juce_staging}/*")
    file(GLOB_RECURSE copied_files LIST_DIRECTORIES FALSE RELATIVE "${kestrix_juce_modules_copy}" "${kestrix_juce_modules_copy}/*")
    list(REMOVE_ITEM copied_files ${staged_files})
    foreach(gone_file IN LISTS copied_files)
        file(REMOVE "${kestrix_juce_modules_copy}/${gone_file}")
    endforeach()
    foreach(staged_file IN LISTS staged_files)
        get_filename_component(staged_folder "${kestrix_juce_modules_copy}/${staged_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${staged_folder}")
        file(COPY_FILE "${kestrix_juce_staging}/${staged_file}" "${kestrix_juce_modules_copy}/${staged_file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${kestrix_juce_staging}")

    string(REPLACE "${kestrix_juce_modules_source}" "${kestrix_juce_modules_copy}" kestrix_juce_config "${kestrix_juce_config}")
    string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${KESTRIX_JUCE_PACKAGE_DIR}" kestrix_juce_config "${kestrix_juce_config}")
    file(WRITE "${KESTRIX_JUCE_COPY_DIR}/cmake/JUCEConfig.cmake" "${kestrix_juce_config}")
    file(COPY "${KESTRIX_JUCE_PACKAGE_DIR}/JUCEConfigVersion.cmake" DESTINATION "${KESTRIX_JUCE_COPY_DIR}/cmake")
    file(WRITE "${kestrix_juce_stamp_file}" "${kestrix_juce_stamp}")
endif()

# The package's configuration, unchanged but for the folder its modules are read from; its
# helpers (JUCEUtils.cmake and the rest) are still read from the package. A build folder
# configured before the copy existed has the package's own folder in its cache, which
# find_package would take over the path given here.
set(JUCE_DIR "${KESTRIX_JUCE_COPY_DIR}/cmake" CACHE PATH "The mended copy of JUCE's CMake configuration" FORCE)
find_package(JUCE ${KESTRIX_JUCE_VERSION} CONFIG REQUIRED
    PATHS "${KESTRIX_JUCE_COPY_DIR}/cmake" NO_DEFAULT_PATH)
