# Page-side code (scripts, HTML templates) lives in files of its own and is compiled into the program.
#
#   zv_embed_text(<target> <file> <namespace::function>)
#
# compiles <file> (absolute, or relative to the calling list file's folder) into <target> as
#
#   std::string_view <namespace::function>();   // the file's bytes, unchanged
#
# which a header of the caller declares. The build runs again when the file changes. A value that the
# text needs (a host, a title, a key) is written in it as a mark "@NAME@" (capital letters, digits,
# underscores) and filled in by the program with zv::fw::fill_marks (framework/text_marks.h), which also
# does the quoting or escaping the value needs; build settings reach the program through their own
# translation unit (the platform hosts), so one mark means the same in every executable.
#
# For example, in src/CMakeLists.txt:
#   zv_embed_text(zv_shell "${CMAKE_SOURCE_DIR}/scripts/offline_page.html" zv::shell::offline_page_html)
add_executable(zv_embed_text "${CMAKE_CURRENT_LIST_DIR}/embed_text.cpp")

function(zv_embed_text target file function)
  cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REPLACE "::" "_" stem "${function}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/embedded"
    COMMAND zv_embed_text "${file}" "${out}" "${function}"
    DEPENDS zv_embed_text "${file}"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
