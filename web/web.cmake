# The browser build, included from the top-level CMakeLists.txt when it is configured with
# emcmake (scripts/build-web.sh does that): the core's layers as they are, the web module the
# page loads, and the core's test programs run under node, so that a difference between the
# browser's C library and Debian's fails a test. The desktop's programs, codecs, audio, window,
# benchmarks and installation are left out: they need libraries or processes a browser lacks.

# Samples are behaviour: the same code as the desktop's release build, at -O3.
set(QUENOR_WEB_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1)

# ---- The core's tests under node. GoogleTest is built from Debian's sources with emcc (no
# threads in a plain wasm module). NODERAWFS gives the tests node's own file system, so they read
# the example presets and fixtures where they lie.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
# node 20's fetch cannot read a file path, and the module would fetch its .wasm with it.
find_program(QUENOR_NODE NAMES node nodejs REQUIRED)
set(QUENOR_NODE_RUN ${QUENOR_NODE} --no-experimental-fetch)
file(GLOB QUENOR_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
# The private sound server serves only the audio layer's tests.
list(FILTER QUENOR_TEST_SUPPORT EXCLUDE REGEX "/pulse_server\\.cpp$")
add_library(quenor_test_support STATIC ${QUENOR_TEST_SUPPORT})
target_link_libraries(quenor_test_support PUBLIC quenor_core GTest::gtest)

# Cases that need what a browser's C library only pretends to have: child processes, signals,
# strace, file modes and links, file-system syncs. Each is run by the desktop stages.
include(${CMAKE_SOURCE_DIR}/web/skipped_tests.cmake)

foreach(layer notify engine patch output soundfiles)
  file(GLOB layer_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*_test.cpp)
  add_executable(quenor_${layer}_tests ${layer_tests})
  target_link_libraries(quenor_${layer}_tests PRIVATE quenor_test_support GTest::gtest_main)
  target_compile_definitions(quenor_${layer}_tests PRIVATE
    QUENOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUENOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_options(quenor_${layer}_tests PRIVATE ${QUENOR_WEB_LINK_OPTIONS} -sNODERAWFS=1
                      -sEXIT_RUNTIME=1)
  list(JOIN QUENOR_WEB_SKIPPED_${layer} ":" skipped)
  set(filter "*")
  if(skipped)
    set(filter "*-${skipped}")
  endif()
  # One node process per program: starting node and the module for each case would cost more
  # than the cases.
  add_test(NAME web.${layer}
           COMMAND ${QUENOR_NODE_RUN} $<TARGET_FILE:quenor_${layer}_tests>
                   --gtest_filter=${filter} --gtest_brief=1)
  set_tests_properties(web.${layer} PROPERTIES LABELS web)
endforeach()
