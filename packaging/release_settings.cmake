# Who makes a package and where the project lives: VORTI_MAINTAINER and VORTI_HOMEPAGE_URL. Each starts as a
# placeholder, which a build for oneself may keep and a release (a Release configuration, and cpack) refuses.
# Included by packaging/CMakeLists.txt at configure time and by cpack (CPACK_PROJECT_CONFIG_FILE); with
# `cmake -DMAINTAINER=... -DHOMEPAGE=... -DRELEASE=ON|OFF -P release_settings.cmake` it checks the two alone.

set(VORTI_MAINTAINER_PLACEHOLDER "Maintainer Not Set <maintainer@not-set.invalid>")
set(VORTI_HOMEPAGE_PLACEHOLDER "https://not-set.invalid/vortimagnetic")

# vorti_release_settings_error(OUT MAINTAINER HOMEPAGE RELEASE): OUT is what is wrong with them, a line a
# fault, or empty. A maintainer reads as Debian's Maintainer field does (Name <address>, no comma outside the
# address); the home page is an https URL.
function(vorti_release_settings_error out maintainer homepage release)
  set(text "")
  if(NOT maintainer MATCHES "^[^<>,\"]*[^<>,\" ] <[^<>@ ]+@[^<>@ ]+>$")
    string(APPEND text "VORTI_MAINTAINER is \"${maintainer}\", not Name <address> (no comma in the name).\n")
  elseif(release AND maintainer STREQUAL VORTI_MAINTAINER_PLACEHOLDER)
    string(APPEND text "VORTI_MAINTAINER is its placeholder, \"${maintainer}\": a release names its maintainer.\n")
  endif()
  if(NOT homepage MATCHES "^https://[^/ ]+(/[^ ]*)?$")
    string(APPEND text "VORTI_HOMEPAGE_URL is \"${homepage}\", not an https URL.\n")
  elseif(release AND homepage STREQUAL VORTI_HOMEPAGE_PLACEHOLDER)
    string(APPEND text "VORTI_HOMEPAGE_URL is its placeholder, \"${homepage}\": a release names the project's "
                       "repository.\n")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vorti_release_settings_error(error "${MAINTAINER}" "${HOMEPAGE}" "${RELEASE}")
  if(error)
    message(FATAL_ERROR "${error}")
  endif()
endif()
