# The Linux launcher. Its backends, layer by layer:
#
#   layer     folder              library                        on
#   browser   browser/webkitgtk   ostrel_browser_webkitgtk       WebKitGTK 4.1
#   vcl       vcl/gtk             ostrel_vcl_gtk                 GTK 3, libjpeg
#   os        os/gtk              ostrel_os_desktop (desktop)    GIO, GTK 3
#             os/posix            ostrel_os_files (the rest)     POSIX
add_library(ostrel_layers_linux INTERFACE)
target_link_libraries(ostrel_layers_linux INTERFACE ostrel_browser_webkitgtk ostrel_vcl_gtk
                      ostrel_os_desktop)

add_executable(ostrel Project1.cpp)
target_link_libraries(ostrel PRIVATE ostrel_core_objects ostrel_layers_linux)
