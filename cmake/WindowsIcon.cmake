# The program's icon for the resource script: one image per size the shell asks
# for, each stored as the PNG it is (the icon loader reads PNG images since
# Windows Vista), under one icon group. The script is written at configure time
# with each image's length, which the group's directory must state; a changed
# image makes CMake write it again.
#
# The images, size:file in assets/, smallest first: Setup's and the
# uninstaller's icon (cmake/WindowsInstaller.cmake) holds the same.
set(OSTREL_ICON_IMAGES 16:icon-16.png 20:icon-20.png 24:icon-24.png 32:icon32.png 40:icon-40.png
                       48:icon48.png 64:icon-64.png 256:icon-256.png)

function(ostrel_write_icon_script output)
  set(art ${PROJECT_SOURCE_DIR}/assets)
  set(images ${OSTREL_ICON_IMAGES})
  list(LENGTH images count)
  set(entries "")
  set(icons "")
  set(id 1)
  foreach(image IN LISTS images)
    string(REPLACE ":" ";" image "${image}")
    list(GET image 0 size)
    list(GET image 1 file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${art}/${file})
    file(SIZE ${art}/${file} length)
    # The directory's width and height are bytes, 0 meaning 256; two to a WORD.
    math(EXPR side "${size} % 256")
    math(EXPR sides "${side} + ${side} * 256")
    # Width and height, colours and reserved, planes, bits, length, id.
    string(APPEND entries "  ${sides}, 0, 1, 32, ${length}L, ${id},\n")
    string(APPEND icons "${id} 3 \"${art}/${file}\"\n")
    math(EXPR id "${id} + 1")
  endforeach()
  file(WRITE ${output}.new
    "// Written by cmake/WindowsIcon.cmake; do not edit.\n"
    "// RT_ICON (3): the images; RT_GROUP_ICON (14): their directory, the first and\n"
    "// only group, which the shell shows for the file.\n"
    "${icons}"
    "MAINICON 14\nBEGIN\n  0, 1, ${count},\n${entries}END\n")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
endfunction()
