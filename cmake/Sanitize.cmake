# The sanitizer build (OSTREL_SANITIZE): the unit tests and the fuzz targets with
# AddressSanitizer and UndefinedBehaviorSanitizer. Any report ends the process,
# so a finding fails its test instead of scrolling by in a log.
#
# Only clang has libFuzzer: configure with CC=clang CXX=clang++.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "OSTREL_SANITIZE needs clang (CC=clang CXX=clang++), not "
                      "${CMAKE_CXX_COMPILER_ID}")
endif()

set(_sanitizers -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
# -fsanitize=fuzzer-no-link gives the fuzz targets coverage feedback from the
# libraries they call; the unit tests only pay a counter per edge for it.
add_compile_options(${_sanitizers} -fsanitize=fuzzer-no-link)
add_link_options(${_sanitizers})

# Compiles the sanitizers' default settings (leak suppressions among them) into
# every executable defined under `directory`, so that a test binary started by
# hand behaves as it does under ctest.
function(ostrel_sanitize_executables_under directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitize/SanitizerDefaults.cpp)
      target_compile_definitions(${target} PRIVATE
        OSTREL_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitize/lsan.supp")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    ostrel_sanitize_executables_under(${subdirectory})
  endforeach()
endfunction()
