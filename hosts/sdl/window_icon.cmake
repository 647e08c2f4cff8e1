# The window's icon: the installed icons' SVG (packaging/) rendered by rsvg-convert, as packaging/ renders the
# installed PNGs, and turned into C++ by vorti_window_icon_gen (libpng, as the headless host has it). Defines
# VORTI_WINDOW_ICON_SOURCE, the source file of kWindowIcon.
set(VORTI_WINDOW_ICON_SIZE 64)
set(window_icon_svg ${PROJECT_SOURCE_DIR}/packaging/io.github.vortimagnetic.Vortimagnetic.svg)
set(VORTI_WINDOW_ICON_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/window_icon_data.cpp)
find_program(VORTI_RSVG_CONVERT rsvg-convert)
find_package(PNG)
if(VORTI_RSVG_CONVERT AND PNG_FOUND AND NOT CMAKE_CROSSCOMPILING)
  add_executable(vorti_window_icon_gen window_icon_gen.cpp)
  target_link_libraries(vorti_window_icon_gen PRIVATE PNG::PNG vorti_warnings)
  set(window_icon_png ${CMAKE_CURRENT_BINARY_DIR}/window_icon.png)
  add_custom_command(
    OUTPUT ${window_icon_png}
    COMMAND ${VORTI_RSVG_CONVERT} --width=${VORTI_WINDOW_ICON_SIZE} --height=${VORTI_WINDOW_ICON_SIZE}
            --output=${window_icon_png} ${window_icon_svg}
    DEPENDS ${window_icon_svg}
    COMMENT "Rendering the window's icon"
    VERBATIM)
  add_custom_command(
    OUTPUT ${VORTI_WINDOW_ICON_SOURCE}
    COMMAND vorti_window_icon_gen ${window_icon_png} ${VORTI_WINDOW_ICON_SOURCE}
    DEPENDS vorti_window_icon_gen ${window_icon_png}
    VERBATIM)
else()
  message(WARNING "rsvg-convert (Debian librsvg2-bin) or libpng (libpng-dev) is missing: the window has SDL's "
                  "icon, not the program's")
  file(CONFIGURE OUTPUT ${VORTI_WINDOW_ICON_SOURCE}
       CONTENT "#include \"hosts/sdl/window_icon.h\"\n\nnamespace vorti {\nconst WindowIcon kWindowIcon{};\n}\n")
endif()
