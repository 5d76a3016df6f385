# Our own sources get JUCE's recommended warning set. JUCE's module folder is
# added as a system include directory (GCC then drops the matching -I), so the
# framework's header noise (GCC 12's -Wdangling-pointer in juce_ListenerList.h
# among it) stays out of our builds and never hides a warning of ours. JUCE's
# module translation units are compiled without the extra flags.
get_target_property(ZOR_WARNING_FLAGS juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
if(NOT ZOR_WARNING_FLAGS)
    set(ZOR_WARNING_FLAGS -Wall -Wextra)
endif()

# CI builds with this on, so the count of warnings in our code stays at zero.
option(ZOR_WARNINGS_AS_ERRORS "Stop the build on a warning in the plug-in's own code" OFF)
if(ZOR_WARNINGS_AS_ERRORS)
    list(APPEND ZOR_WARNING_FLAGS -Werror)
endif()

get_target_property(ZOR_JUCE_MODULE_DIR juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

# A source is ours when its path relative to the checkout starts with one of
# our source folders, tests or bench. Only the relative path is matched, so the
# checkout's own path (which may hold "+", "(" or other pattern characters)
# never becomes part of a regular expression.
function(zor_use_warnings target)
    target_include_directories(${target} SYSTEM PRIVATE ${ZOR_JUCE_MODULE_DIR})
    list(JOIN ZOR_SOURCE_FOLDERS "|" own_folders)
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${target_source_dir}")
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${absolute}")
        if(relative MATCHES "^(${own_folders}|tests|bench)/.*\\.cpp$")
            set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS ${ZOR_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
