# Build-time parts of the application manifest: the compressed start page and the window icon as
# constant data, the project directory for the bundle icon paths, the Windows resource script, and the
# Linux desktop integration that `cmake --install` puts in place.

set(zv_manifest_generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
set(zv_start_page "${CMAKE_SOURCE_DIR}/dist-stub/index.html")
set(zv_app_icon "${CMAKE_SOURCE_DIR}/desktop-icons/icon.ico")

# The start page, Brotli-compressed when the program is built.
add_executable(zv_compress_page "${CMAKE_CURRENT_LIST_DIR}/generators/compress_page.cpp")
target_link_libraries(zv_compress_page PRIVATE PkgConfig::BROTLI)
add_custom_command(
  OUTPUT "${zv_manifest_generated}/compressed_start_page.cpp"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${zv_manifest_generated}"
  COMMAND zv_compress_page "${zv_start_page}" "${zv_manifest_generated}/compressed_start_page.cpp"
  DEPENDS zv_compress_page "${zv_start_page}"
  COMMENT "Compressing the start page"
  VERBATIM)

# The window icon: the 16-pixel image of the icon file, so the two can never differ.
add_executable(zv_extract_window_icon "${CMAKE_CURRENT_LIST_DIR}/generators/extract_window_icon.cpp")
add_custom_command(
  OUTPUT "${zv_manifest_generated}/window_icon_rgba.cpp"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${zv_manifest_generated}"
  COMMAND zv_extract_window_icon "${zv_app_icon}" "${zv_manifest_generated}/window_icon_rgba.cpp"
  DEPENDS zv_extract_window_icon "${zv_app_icon}"
  COMMENT "Taking the window icon out of icon.ico"
  VERBATIM)

target_sources(zv_manifest PRIVATE "${zv_manifest_generated}/compressed_start_page.cpp"
                                   "${zv_manifest_generated}/window_icon_rgba.cpp")

# The bundle icon paths are absolute paths under the project directory of this build.
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/shell_config.cpp" APPEND PROPERTY
             COMPILE_DEFINITIONS "ZV_PROJECT_DIR=\"${CMAKE_SOURCE_DIR}\"")

# The icon artwork generator, built only on request (see tools/icons/CMakeLists.txt).
add_subdirectory("${CMAKE_SOURCE_DIR}/tools/icons" "${CMAKE_BINARY_DIR}/tools/icons" EXCLUDE_FROM_ALL)

# Windows executable resources: icon group, version block and common-controls manifest.
set(ZV_RC_ICON "${zv_app_icon}")
set(ZV_RC_MANIFEST "${CMAKE_SOURCE_DIR}/packaging/windows/zelvi-velto.exe.manifest")
set(ZV_RC_PRODUCT_NAME "Zelvi-velto")
set(ZV_RC_VERSION "1.0.0")
set(ZV_RC_VERSION_COMMAS "1,0,0,0")
set(ZV_RC_COMPANY "Zelvi")
set(ZV_RC_COPYRIGHT "Copyright (C) Zelvi. All rights reserved.")
configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/zelvi-velto.rc.in"
               "${CMAKE_CURRENT_BINARY_DIR}/zelvi-velto.rc" @ONLY)
set_property(GLOBAL PROPERTY ZV_WINDOWS_RESOURCE_SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/zelvi-velto.rc")

# Linux desktop integration, in the install component "desktop".
set(zv_icon_name "io.zelvi.desktop.velto")
foreach(zv_icon IN ITEMS "32x32.png=32x32" "128x128.png=128x128" "128x128@2x.png=256x256"
                         "icon.png=512x512")
  string(REPLACE "=" ";" zv_icon "${zv_icon}")
  list(GET zv_icon 0 zv_icon_file)
  list(GET zv_icon 1 zv_icon_dir)
  install(FILES "${CMAKE_SOURCE_DIR}/desktop-icons/${zv_icon_file}"
          DESTINATION "share/icons/hicolor/${zv_icon_dir}/apps"
          RENAME "${zv_icon_name}.png" COMPONENT desktop)
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/packaging/linux/${zv_icon_name}.desktop"
        DESTINATION share/applications COMPONENT desktop)
