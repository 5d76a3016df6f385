# The fonts are not kept in the repository: the set-up script fetches them from
# their pinned npm packages and checks their hashes. Stop early with a clear
# message rather than failing later inside the resource generator.
set(ZOR_FONT_FILES
    MontserratLight.ttf
    MontserratMedium.ttf
    MontserratBold.ttf
    JostBlack.ttf)

foreach(font IN LISTS ZOR_FONT_FILES)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/resources/fonts/${font}")
        message(FATAL_ERROR
            "resources/fonts/${font} is missing. Run ./scripts/setup.sh first: "
            "it fetches the fonts from their pinned npm packages.")
    endif()
endforeach()
