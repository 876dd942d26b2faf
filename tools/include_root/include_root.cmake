# Each library's headers are found only where the library is linked. Instead of the source root on every
# target's include path, a library has an include folder of its own in the build tree that holds just its
# headers, as links at their usual paths, so that every include keeps its "area/..." form:
#
#   zv_public_headers(<target> <path>...)
#
# puts each <path> (a folder or a header, relative to the source root) into
# ${CMAKE_BINARY_DIR}/include/<target>/<path> and adds that folder to the target's public include path
# (its interface's, for an interface library). A header that a library adds beside the ones named here
# must be named too, or nothing finds it.
#
#   zv_include_folder(<name> <variable> <path>...)
#
# makes such a folder, ${CMAKE_BINARY_DIR}/include/<name>, and sets <variable> to it, for the include path
# of a folder of targets that are not libraries (tests, benchmarks).
function(zv_include_folder name variable)
  set(folder "${CMAKE_BINARY_DIR}/include/${name}")
  # The links of an earlier configure go first (only the links: their targets are the sources), so that a
  # path taken off a list is gone from the folder too.
  file(GLOB_RECURSE old LIST_DIRECTORIES true "${folder}/*")
  foreach(entry IN LISTS old)
    if(IS_SYMLINK "${entry}")
      file(REMOVE "${entry}")
    endif()
  endforeach()
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${path}")
      message(FATAL_ERROR "zv_include_folder(${name}): no ${path} in the source tree")
    endif()
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY "${folder}/${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${folder}/${path}" SYMBOLIC)
  endforeach()
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()

function(zv_public_headers target)
  zv_include_folder(${target} folder ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${folder}")
  else()
    target_include_directories(${target} PUBLIC "${folder}")
  endif()
endfunction()

#   zv_use_headers(<target> <library>...)
#
# gives <target> the headers of each <library> without linking it, for a target that defines what the
# library leaves to its executable (the platform hosts, the sign-in endpoint) or compiles one of the
# library's sources itself.
function(zv_use_headers target)
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/include/${library}")
  endforeach()
endfunction()
