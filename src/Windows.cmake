# The Windows launcher, Ostrel.exe: Win32 windows and messages, the WebBrowser
# control hosted through OLE, the shell. Each backend's folder is taken whole.
file(GLOB _vcl_win32 CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vcl/win32/*.cpp)
add_library(ostrel_vcl_win32 STATIC ${VCL_COMMON} ${_vcl_win32})
target_include_directories(ostrel_vcl_win32 PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_include_directories(ostrel_vcl_win32 SYSTEM PRIVATE ${_jpeg_includes})
target_link_libraries(ostrel_vcl_win32 PUBLIC ostrel_os_headers user32 gdi32 ole32)

file(GLOB _browser_win32 CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/browser/webbrowser/*.cpp)
add_library(ostrel_browser_webbrowser STATIC ${BROWSER_COMMON} ${_browser_win32})
target_link_libraries(ostrel_browser_webbrowser PUBLIC ostrel_vcl_win32 ole32 oleaut32 uuid
                      user32)

add_executable(Ostrel WIN32 Project1.cpp $<TARGET_OBJECTS:ostrel_core_objects>
               resources/windows/Ostrel.rc)
# The resource script finds its icon, manifest and version header on these paths.
configure_file(resources/windows/OstrelVersion.h.in
               ${CMAKE_BINARY_DIR}/generated/OstrelVersion.h @ONLY)
target_include_directories(Ostrel PRIVATE ${PROJECT_SOURCE_DIR}/assets
                           ${CMAKE_CURRENT_SOURCE_DIR}/resources/windows)
target_link_libraries(Ostrel PRIVATE ostrel_config
  "$<LINK_GROUP:RESCAN,ostrel_resources,ostrel_policy,ostrel_browser_webbrowser,ostrel_vcl_win32,ostrel_os_win32>"
  ole32 oleaut32 uuid shell32 user32 gdi32)
