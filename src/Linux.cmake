# The Linux launcher. Its backends, layer by layer:
#
#   layer     folder              library                        on
#   browser   browser/webkitgtk   ostrel_browser_webkitgtk       WebKitGTK 4.1 (a module)
#                                 ostrel_browser_webkitgtk_loader
#   vcl       vcl/gtk             ostrel_vcl_gtk                 GTK 3, libjpeg
#   os        os/gtk              ostrel_os_desktop (desktop)    GIO, GTK 3
#             os/posix            ostrel_os_files (the rest)     POSIX
#
# The engine's side of the browser backend is a module that the launcher loads
# once its window's first frame is out (browser/webkitgtk/ModuleEntry.h); the
# launcher itself does not link the engine.
add_library(ostrel_layers_linux INTERFACE)
target_link_libraries(ostrel_layers_linux INTERFACE ostrel_browser_webkitgtk_loader ostrel_vcl_gtk
                      ostrel_os_desktop)

add_executable(ostrel Project1.cpp)
target_link_libraries(ostrel PRIVATE ostrel_core_objects ostrel_layers_linux)
# The module takes these layers from the launcher: all of each goes in, not only
# what the launcher calls itself, and the launcher exports them.
set_target_properties(ostrel PROPERTIES ENABLE_EXPORTS ON)
set(_layers_for_module ostrel_browser_webkitgtk_loader ostrel_vcl_gtk ostrel_vcl_gtk_codes
    ostrel_os_desktop ostrel_os_files ostrel_os_copy_worker ostrel_resources ostrel_policy
    ostrel_text ostrel_text_gettext)
set(_whole_archives)
foreach(_library IN LISTS _layers_for_module)
  list(APPEND _whole_archives $<TARGET_FILE:${_library}>)
endforeach()
target_link_options(ostrel PRIVATE LINKER:--whole-archive ${_whole_archives}
                    LINKER:--no-whole-archive)
# Building the launcher builds its engine.
add_dependencies(ostrel ostrel_browser_webkitgtk ${_layers_for_module})
