# Which hosts this build has: one option each, VORTI_HOST_SDL, VORTI_HOST_TERMINAL, VORTI_HOST_HEADLESS and
# VORTI_HOST_WEB. Left unset, a host is built where what it needs is found; set ON, a missing dependency stops
# the configuration with the Debian package to install; set OFF, the host is left out. Included from the top
# level, so that app/ and tests/ see the choice too.

#   vorti_host_option(NAME FOUND MISSING): VORTI_HOST_NAME, from FOUND where it is not set; MISSING says what
#   is not there.
macro(vorti_host_option name found missing)
  if(NOT DEFINED VORTI_HOST_${name})
    if(${found})
      set(VORTI_HOST_${name} ON)
    else()
      set(VORTI_HOST_${name} OFF)
    endif()
  elseif(VORTI_HOST_${name} AND NOT ${found})
    message(FATAL_ERROR "VORTI_HOST_${name} is ON, but ${missing}")
  endif()
endmacro()

if(EMSCRIPTEN)
  # A web build has the page's host alone; the others need the build machine's libraries.
  foreach(host SDL TERMINAL HEADLESS)
    vorti_host_option(${host} FALSE "a web build (Emscripten) has the web host only")
  endforeach()
  vorti_host_option(WEB TRUE "")
else()
  find_package(PkgConfig)
  find_package(ZLIB)
  find_package(GIF)
  set(vorti_headless_found FALSE)
  if(ZLIB_FOUND AND GIF_FOUND)
    set(vorti_headless_found TRUE)
  endif()
  vorti_host_option(HEADLESS vorti_headless_found
                    "zlib or giflib is missing (Debian's zlib1g-dev and libgif-dev)")

  # The window's panel is Dear ImGui, drawn by its SDL2 and SDL_Renderer backends, which Debian ships as
  # sources beside the library: the window host is built with both or not at all.
  find_package(SDL2 CONFIG QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(IMGUI IMPORTED_TARGET imgui>=1.86)
    pkg_check_modules(CHAFA IMPORTED_TARGET chafa)
  endif()
  set(VORTI_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends
      CACHE PATH "The folder of Dear ImGui's backend sources (imgui_impl_sdl.cpp, imgui_impl_sdlrenderer.cpp)")
  set(vorti_sdl_found FALSE)
  set(vorti_sdl_missing "SDL2 is missing (Debian's libsdl2-dev)")
  if(SDL2_FOUND AND TARGET SDL2::SDL2)
    set(vorti_sdl_missing "Dear ImGui 1.86 or later is missing (Debian's libimgui-dev)")
    if(IMGUI_FOUND AND EXISTS ${VORTI_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
       AND EXISTS ${VORTI_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp)
      set(vorti_sdl_found TRUE)
    endif()
  endif()
  if(NOT vorti_sdl_found AND NOT DEFINED VORTI_HOST_SDL)
    message(STATUS "vortimagnetic: no window host: ${vorti_sdl_missing}")
  endif()
  vorti_host_option(SDL vorti_sdl_found "${vorti_sdl_missing}")

  vorti_host_option(TERMINAL CHAFA_FOUND "chafa is missing (Debian's libchafa-dev and pkg-config)")

  vorti_host_option(WEB FALSE "it is built by Emscripten (Debian's emscripten): use the web preset")
endif()

set(vorti_hosts)
foreach(host SDL TERMINAL HEADLESS WEB)
  if(VORTI_HOST_${host})
    string(TOLOWER ${host} name)
    list(APPEND vorti_hosts ${name})
  endif()
endforeach()
if(NOT vorti_hosts)
  message(FATAL_ERROR
          "vortimagnetic: no host to build; the headless host needs zlib and giflib (Debian's zlib1g-dev and libgif-dev)")
endif()
list(JOIN vorti_hosts " " vorti_hosts_text)
message(STATUS "vortimagnetic: hosts ${vorti_hosts_text}")

# Where the window and the terminal host's modules are (hosts/CMakeLists.txt): a folder of the library folder,
# found from the executable's own folder, so that an installation under any prefix, an unpacked package and
# the build tree all find theirs. Not the program's library folder itself: CPack would have the package call
# ldconfig for what is no shared library of the system's.
include(GNUInstallDirs)
set(VORTI_HOST_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vortimagnetic/hosts)
file(RELATIVE_PATH VORTI_HOST_MODULE_DIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/vortimagnetic/hosts)
cmake_path(ABSOLUTE_PATH VORTI_HOST_MODULE_DIR BASE_DIRECTORY ${PROJECT_BINARY_DIR}/app NORMALIZE
           OUTPUT_VARIABLE VORTI_HOST_MODULE_BUILD_DIR)
