# Writes the header that --version reads (app/version_info.h): the project's version and, in a git checkout,
# `git describe` of it.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=.../app/version_info.h -P version.cmake
# The header is replaced only when its text changes, so that an unchanged commit rebuilds nothing.
cmake_minimum_required(VERSION 3.25)
set(commit "")
find_program(git git)
if(git)
  # Only the source folder's own checkout counts: a `git archive` unpacked inside some other work tree would
  # otherwise take that tree's commit.
  execute_process(COMMAND ${git} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed)
    file(REAL_PATH ${top} top)
    file(REAL_PATH ${SOURCE_DIR} source)
    if(top STREQUAL source)
      execute_process(COMMAND ${git} -C ${SOURCE_DIR} describe --always --dirty
                      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
      if(failed)
        set(commit "")
      endif()
    endif()
  endif()
endif()

file(WRITE ${OUTPUT}.new "// Written by app/version.cmake at build time.
#pragma once
#define VORTI_VERSION \"${VERSION}\"
#define VORTI_COMMIT \"${commit}\"  // empty when not built from a git checkout
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
