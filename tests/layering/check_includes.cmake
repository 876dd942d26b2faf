# Fails when an area includes a header of an area it must not depend on: text/ nothing else of the
# project; framework/ none of src/, manifest/ or shared-signin/; manifest/ none of src/; shared-signin/
# nothing of the shell. framework/ and shared-signin/ may include text/.
#   cmake -DROOT=<project folder> -P check_includes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(forbidden_text "src/" "manifest/" "framework/" "shared-signin/" "tests/")
set(forbidden_framework "src/" "manifest/" "shared-signin/")
set(forbidden_manifest "src/")
set(forbidden_shared-signin "src/" "manifest/" "framework/" "tests/")

set(found "")
foreach(area text framework manifest shared-signin)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${area}/*.h" "${ROOT}/${area}/*.cpp"
       "${ROOT}/${area}/*.hpp" "${ROOT}/${area}/*.cc" "${ROOT}/${area}/*.inc")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      foreach(prefix IN LISTS forbidden_${area})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          file(RELATIVE_PATH shown "${ROOT}" "${file}")
          string(APPEND found "  ${shown}: ${header}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "includes across the areas' bounds:\n${found}")
endif()
message(STATUS "every include stays within its area's bounds")
