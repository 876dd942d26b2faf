# Compiles the generated Windows resource script with the MinGW resource compiler, then reads the object
# back and checks the icon group, the version block and the manifest resource.
#   cmake -DWINDRES=<windres or empty> -DRC=<script> -DOUT=<object> -P check_windows_resources.cmake
if(NOT WINDRES)
  message("SKIPPED: x86_64-w64-mingw32-windres is not installed (package binutils-mingw-w64-x86-64)")
  return()
endif()

# windres preprocesses with the MinGW C compiler when there is one, else with the host's cpp.
find_program(MINGW_GCC x86_64-w64-mingw32-gcc)
set(preprocessor)
if(NOT MINGW_GCC)
  find_program(HOST_CPP cpp REQUIRED)
  set(preprocessor "--preprocessor=${HOST_CPP}")
endif()

file(REMOVE "${OUT}")
execute_process(COMMAND "${WINDRES}" ${preprocessor} -i "${RC}" -o "${OUT}" -O coff
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windres failed (${rc}): ${err}")
endif()
if(NOT EXISTS "${OUT}")
  message(FATAL_ERROR "windres reported success but wrote no ${OUT}")
endif()
file(SIZE "${OUT}" size)
if(size EQUAL 0)
  message(FATAL_ERROR "${OUT} is empty")
endif()

execute_process(COMMAND "${WINDRES}" -i "${OUT}" -O rc OUTPUT_VARIABLE back RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windres could not read ${OUT} back")
endif()
foreach(expected
    "32512 14 /* RT_GROUP_ICON */"
    "Has 7 elements"
    "FILEVERSION 1, 0, 0, 0"
    "PRODUCTVERSION 1, 0, 0, 0"
    "FILEOS 0x40004"
    "FILETYPE 0x1"
    "BLOCK \"000004b0\""
    "VALUE \"CompanyName\", \"Zelvi\""
    "VALUE \"FileDescription\", \"Zelvi-velto\""
    "VALUE \"FileVersion\", \"1.0.0\""
    "VALUE \"LegalCopyright\", \"Copyright (C) Zelvi."
    "VALUE \"ProductName\", \"Zelvi-velto\""
    "VALUE \"ProductVersion\", \"1.0.0\""
    "VALUE \"Translation\", 0x0, 1200"
    "1 24 /* RT_MANIFEST */"
    "Microsoft.Windows.Common-Controls")
  string(FIND "${back}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the compiled resources lack: ${expected}")
  endif()
endforeach()
# Exactly one string table.
string(REGEX MATCHALL "BLOCK \"[0-9a-fA-F]+\"" tables "${back}")
list(LENGTH tables count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one string table, found ${count}: ${tables}")
endif()
message(STATUS "resources compiled: ${OUT} (${size} bytes)")
