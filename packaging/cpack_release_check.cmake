# Read by cpack before it makes a package, which is a release: the placeholders are refused there.
include(${CMAKE_CURRENT_LIST_DIR}/release_settings.cmake)
vorti_release_settings_error(error "${CPACK_DEBIAN_PACKAGE_MAINTAINER}" "${CPACK_DEBIAN_PACKAGE_HOMEPAGE}" ON)
if(error)
  message(FATAL_ERROR "${error}A package needs them set where the build was configured: cmake "
                      "-DVORTI_MAINTAINER='Name <address>' -DVORTI_HOMEPAGE_URL=https://github.com/OWNER/NAME "
                      "BUILD_DIR, then build and cpack again.")
endif()
