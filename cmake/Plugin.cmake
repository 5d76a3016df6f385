# The plug-in: juce_add_plugin makes the shared-code library "ZOR" (all of the
# plug-in's own code and the framework modules) and the VST3 target that wraps
# it. Tests and benchmarks link the same "ZOR" library, so they exercise
# exactly what ships.
juce_add_plugin(ZOR
    PRODUCT_NAME "ZOR"
    COMPANY_NAME "brevok"
    PLUGIN_MANUFACTURER_CODE BRVK
    PLUGIN_CODE KZOR
    VERSION 1.3.1
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Distortion
    COPY_PLUGIN_AFTER_BUILD FALSE)

set(ZOR_SOURCE_PATTERNS)
foreach(folder IN LISTS ZOR_SOURCE_FOLDERS)
    list(APPEND ZOR_SOURCE_PATTERNS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE ZOR_SOURCES CONFIGURE_DEPENDS ${ZOR_SOURCE_PATTERNS})
target_sources(ZOR PRIVATE ${ZOR_SOURCES})
target_include_directories(ZOR PUBLIC "${CMAKE_SOURCE_DIR}")

# Embedded resources, in the order the resource table lists them.
set(ZOR_PRESET_NAMES
    "Bass But Bigger" "Bass Grind" "Clanky Bass" "Fat Snare" "Guitar Presence"
    "Huge Drum Rooms" "Kick Click" "Kick Drum Enlarger" "Default" "Rat Parade"
    "Zorageddon" "Push Dem Mids" "Low End Mess" "El Basico")
set(ZOR_RESOURCE_FILES)
foreach(preset IN LISTS ZOR_PRESET_NAMES)
    list(APPEND ZOR_RESOURCE_FILES "${CMAKE_SOURCE_DIR}/resources/presets/${preset}.bre")
endforeach()
list(APPEND ZOR_RESOURCE_FILES
    "${CMAKE_SOURCE_DIR}/resources/images/JUV_PEDALS_OD_LED.png"
    "${CMAKE_SOURCE_DIR}/resources/fonts/JostBlack.ttf"
    "${CMAKE_SOURCE_DIR}/resources/images/QAT_PEDALS_CMP_TOGGLE.png"
    "${CMAKE_SOURCE_DIR}/resources/images/QAT_PEDALS_OD_KNOB.png"
    "${CMAKE_SOURCE_DIR}/resources/fonts/MontserratBold.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/MontserratLight.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/MontserratMedium.ttf"
    "${CMAKE_SOURCE_DIR}/resources/images/PEDALS_BG.png"
    "${CMAKE_SOURCE_DIR}/resources/images/PEDALS_WHITE_KNOB.png")

juce_add_binary_data(ZorBinaryData
    HEADER_NAME ZorBinaryData.h
    NAMESPACE ZorBinaryData
    SOURCES ${ZOR_RESOURCE_FILES})
set_target_properties(ZorBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_compile_definitions(ZOR
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        # Every block runs with denormals flushed to zero, so the framework's
        # filters need not zero tiny states after each block (which would
        # also make block and sample processing differ).
        JUCE_DSP_ENABLE_SNAP_TO_ZERO=0
        $<$<BOOL:${ZOR_LOG_ASSERTIONS}>:JUCE_LOG_ASSERTIONS=1>)

# The framework's modules are interface libraries that carry their sources:
# linked privately they are compiled once, into ZOR.
target_link_libraries(ZOR
    PUBLIC
        ZorBinaryData
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_recommended_config_flags)

# Tests and benchmarks link the shared code and see the same headers and
# definitions, without compiling the framework a second time.
function(zor_link_shared_code target)
    target_link_libraries(${target} PRIVATE ZOR)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZOR,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZOR,INCLUDE_DIRECTORIES>)
endfunction()

zor_use_warnings(ZOR)
