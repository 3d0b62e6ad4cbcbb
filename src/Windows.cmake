# The Windows launcher, Ostrel.exe. Its backends, layer by layer:
#
#   layer     folder              library                      on
#   browser   browser/webbrowser  ostrel_browser_webbrowser    the WebBrowser control (OLE)
#   vcl       vcl/win32           ostrel_vcl_win32             user32, gdi32, stb_image
#   os        os/win32            ostrel_os_win32              kernel32, shell32, ole32
add_library(ostrel_layers_win32 INTERFACE)
target_link_libraries(ostrel_layers_win32 INTERFACE ostrel_browser_webbrowser ostrel_vcl_win32
                      ostrel_os_win32)

# The catalogs of the launcher's texts go in as resources (cmake/Translations.cmake).
add_executable(Ostrel WIN32 Project1.cpp resources/windows/Ostrel.rc ${OSTREL_CATALOGS_RC})
add_dependencies(Ostrel ostrel_catalogs)
# The resource script finds its icon, manifest and version header on these paths.
configure_file(resources/windows/OstrelVersion.h.in
               ${CMAKE_BINARY_DIR}/generated/OstrelVersion.h @ONLY)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsIcon.cmake)
ostrel_write_icon_script(${CMAKE_BINARY_DIR}/generated/OstrelIcon.rc)
# The resource compiler's includes are not scanned: the icon and the manifest
# are named here.
set_source_files_properties(resources/windows/Ostrel.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_BINARY_DIR}/generated/OstrelIcon.rc;${CMAKE_CURRENT_SOURCE_DIR}/resources/windows/Ostrel.manifest")
target_include_directories(Ostrel PRIVATE ${PROJECT_SOURCE_DIR}/assets
                           ${CMAKE_CURRENT_SOURCE_DIR}/resources/windows)
target_link_libraries(Ostrel PRIVATE ostrel_core_objects ostrel_layers_win32)
