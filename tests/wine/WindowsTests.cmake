# The tests of the Windows build run under Wine on the build machine.
#
# GoogleTest is built here from Debian's source package with the cross compiler,
# under the names the unit tests' CMakeLists use.
set(OSTREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${OSTREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's source is missing at ${OSTREL_GOOGLETEST_SOURCE} "
                      "(Debian package googletest; scripts/install-deps.sh --windows)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# GoogleTest's own warnings are not ours to fix.
add_subdirectory(${OSTREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# Every test program under tests/ starts through the wrapper rather than bare
# Wine: a prefix of the build tree's own, one run at a time, a time limit.
set(OSTREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh --prefix ${OSTREL_WINE_PREFIX} --timeout 240)

# Under Wine each test program is one ctest entry: listing and running its cases
# one by one would start Wine for every case.
function(ostrel_add_wine_test target)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS windows)
  if(ARGN)
    set_tests_properties(${target} PROPERTIES ${ARGN})
  endif()
endfunction()
