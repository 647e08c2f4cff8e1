# Writes the page's service worker into the page's folder: the names of every file there, and a version that
# is a hash of their names and contents, so that any change to the page makes a new worker.
#   cmake -DSITE=DIR -DTEMPLATE=service_worker.js.in -P service_worker.cmake
file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names service_worker.js)
list(SORT names)
set(contents "")
set(files "")
foreach(name IN LISTS names)
  # The names go into the worker's script as they are.
  if(NOT name MATCHES "^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*$")
    message(FATAL_ERROR "${SITE}/${name}: a name that the page's service worker cannot list")
  endif()
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  string(APPEND files "\n  \"${name}\",")
endforeach()
string(APPEND files "\n")
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 version)
# Written only when it changes, so that an unchanged page keeps its worker, byte for byte.
configure_file(${TEMPLATE} ${SITE}/service_worker.js @ONLY)
