# The Linux launcher: GTK 3, WebKitGTK 4.1, GIO and POSIX.

# The GTK backend's translation of GDK input into Windows codes: pure, so that
# the unit tests can check it without a display (they only need GDK's headers).
add_library(ostrel_vcl_gtk_codes STATIC vcl/gtk/MessageCodes.cpp)
target_include_directories(ostrel_vcl_gtk_codes PUBLIC ${PROJECT_SOURCE_DIR}/src
                           ${GTK3_INCLUDE_DIRS})
target_link_libraries(ostrel_vcl_gtk_codes PUBLIC ostrel_os_headers)

add_library(ostrel_vcl_gtk STATIC ${VCL_COMMON}
  vcl/gtk/GtkWindowPeer.cpp vcl/gtk/ImagePeer.cpp vcl/gtk/Loop.cpp vcl/gtk/Pixbuf.cpp
  vcl/gtk/TimerPeer.cpp vcl/gtk/DialogMessage.cpp vcl/gtk/EventMessage.cpp
  vcl/gtk/MessageHook.cpp)
target_include_directories(ostrel_vcl_gtk PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ostrel_vcl_gtk PUBLIC ostrel_os_headers ostrel_vcl_gtk_codes PkgConfig::GTK3
                      PkgConfig::JPEG)

add_library(ostrel_browser_webkitgtk STATIC ${BROWSER_COMMON}
  browser/webkitgtk/AutomationObject.cpp
  browser/webkitgtk/EngineSetup.cpp browser/webkitgtk/WebKitBrowserPeer.cpp
  browser/webkitgtk/WideText.cpp browser/webkitgtk/ErrorPage.cpp
  browser/webkitgtk/PageScripts.cpp browser/webkitgtk/DocumentObject.cpp
  browser/webkitgtk/BodyObject.cpp browser/webkitgtk/ShownSchemes.cpp
  browser/webkitgtk/ProxyPlan.cpp browser/webkitgtk/ProxySetup.cpp
  browser/webkitgtk/DownloadName.cpp browser/webkitgtk/Downloads.cpp
  browser/webkitgtk/NewWindowTarget.cpp browser/webkitgtk/PopupWindows.cpp
  browser/webkitgtk/RestartPause.cpp)
target_link_libraries(ostrel_browser_webkitgtk PUBLIC ostrel_config ostrel_vcl_gtk ostrel_resources
                      PkgConfig::WEBKIT)

add_executable(ostrel Project1.cpp $<TARGET_OBJECTS:ostrel_core_objects>)
# The layers call up into the program (its icon) and across to each other: link
# them as one group.
target_link_libraries(ostrel PRIVATE ostrel_config
  "$<LINK_GROUP:RESCAN,ostrel_resources,ostrel_policy,ostrel_browser_webkitgtk,ostrel_vcl_gtk,ostrel_os_desktop,ostrel_os_files>"
  PkgConfig::WEBKIT PkgConfig::GTK3 PkgConfig::GIO PkgConfig::JPEG)
