# The browser build, included from the top-level CMakeLists.txt when it is configured with
# emcmake (scripts/build-web.sh does that): the core's layers as they are, the web module the
# page loads, and the core's test programs run under node, so that a difference between the
# browser's C library and Debian's fails a test. The desktop's programs, codecs, audio, window,
# benchmarks and installation are left out: they need libraries or processes a browser lacks.

# Samples are behaviour: the same code as the desktop's release build, at -O3, with the same
# -ffp-contract=off. WebAssembly's SIMD (in every current browser) lets the compiler vectorise
# loops as the desktop's SSE2 does: exact lane by lane, so the bytes stay the same (the tests
# compare them) and chime and powerup render about 30 % faster.
foreach(layer base notify engine soundfiles output patch)
  target_compile_options(quenor_${layer} PRIVATE -msimd128)
endforeach()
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
# An object of its own, so the linker keeps it although nothing refers to it.
add_library(quenor_node_process OBJECT ${CMAKE_SOURCE_DIR}/web/node_process.cpp)
target_link_libraries(quenor_test_support PUBLIC quenor_core GTest::gtest)

# Cases that need what a browser's C library only pretends to have: child processes, signals,
# strace, file modes and links, file-system syncs, threads. Each is run by the desktop stages.
include(${CMAKE_SOURCE_DIR}/web/skipped_tests.cmake)

foreach(layer notify engine patch output soundfiles)
  file(GLOB layer_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*_test.cpp)
  add_executable(quenor_${layer}_tests ${layer_tests} $<TARGET_OBJECTS:quenor_node_process>)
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

# ---- The web module: the C interface (api/) compiled to one .wasm with its loader, and the page's
# static files beside them in build-web/site/. The module exports exactly the functions that
# api/quenor.h declares (read from the header, so a new function is exported by being declared).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/api/quenor.h)
file(STRINGS ${CMAKE_SOURCE_DIR}/api/quenor.h QUENOR_API_LINES REGEX "^QUENOR_API .*quenor_[a-z_0-9]+\\(")
set(QUENOR_WEB_EXPORTS _malloc _free)
foreach(line ${QUENOR_API_LINES})
  string(REGEX MATCH "quenor_[a-z_0-9]+\\(" name "${line}")
  string(REPLACE "(" "" name "${name}")
  list(APPEND QUENOR_WEB_EXPORTS _${name})
endforeach()
list(JOIN QUENOR_WEB_EXPORTS "," QUENOR_WEB_EXPORT_LIST)

set(QUENOR_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(quenor_web ${CMAKE_SOURCE_DIR}/api/quenor.cpp)
target_compile_options(quenor_web PRIVATE -msimd128)
target_link_libraries(quenor_web PRIVATE quenor_patch)
quenor_folder_include(quenor_web api)
set_target_properties(quenor_web PROPERTIES OUTPUT_NAME quenor RUNTIME_OUTPUT_DIRECTORY ${QUENOR_SITE})
# An ES module the page imports (createModule), for browsers; 64-bit
# seeds cross as BigInt; the heap grows for long sounds; no file system: sound files come as bytes.
target_link_options(quenor_web PRIVATE ${QUENOR_WEB_LINK_OPTIONS}
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createModule -sENVIRONMENT=web
  -sWASM_BIGINT=1 -sFILESYSTEM=0 --no-entry
  "-sEXPORTED_FUNCTIONS=${QUENOR_WEB_EXPORT_LIST}"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8")

# The page's own files, copied beside the module whenever one changes.
file(GLOB_RECURSE QUENOR_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html
     ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.svg)
set(QUENOR_PAGE_COPIES)
foreach(file ${QUENOR_PAGE_FILES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/web ${file})
  add_custom_command(OUTPUT ${QUENOR_SITE}/${relative}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${QUENOR_SITE}/${relative}
                     DEPENDS ${file} VERBATIM)
  list(APPEND QUENOR_PAGE_COPIES ${QUENOR_SITE}/${relative})
endforeach()
add_custom_target(quenor_page ALL DEPENDS ${QUENOR_PAGE_COPIES} quenor_web)

# ---- The page's tests in headless Chromium (tests/web/, playwright-core over Debian's chromium):
# each *_test.mjs is a ctest test run by node's test runner. They compare with the native
# quenor-render of the desktop build (scripts/test.sh builds it first in build/).
set(QUENOR_NATIVE_RENDER ${CMAKE_SOURCE_DIR}/build/quenor-render CACHE FILEPATH
    "The native quenor-render whose bytes the page's tests expect")
file(GLOB QUENOR_PAGE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*_test.mjs)
foreach(test ${QUENOR_PAGE_TESTS})
  get_filename_component(name ${test} NAME_WE)
  add_test(NAME web.${name} COMMAND ${QUENOR_NODE} --test ${test}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/web)
  # "page" picks them alone (scripts/faults/page-sweep.tsv runs them for each fault).
  set_tests_properties(web.${name} PROPERTIES LABELS "web;page" TIMEOUT 600
    ENVIRONMENT "QUENOR_SITE=${QUENOR_SITE};QUENOR_RENDER=${QUENOR_NATIVE_RENDER}")
endforeach()
