# The end-to-end test of the window program: Xvfb, a private PulseAudio null sink, xdotool
# clicks, and the recorded sound compared with quenor-render's. Skipped (code 77) where a tool is
# missing or the program was built without the audio layer.
if(TARGET quenor)
  find_package(X11)
  if(X11_FOUND)
    add_executable(quenor_e2e_tool ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_tool.cpp)
    target_link_libraries(quenor_e2e_tool PRIVATE quenor_shell ${X11_LIBRARIES})
    target_include_directories(quenor_e2e_tool PRIVATE ${X11_INCLUDE_DIR})
    if(TARGET quenor_audio)
      set(QUENOR_E2E_AUDIO 1)
    else()
      set(QUENOR_E2E_AUDIO 0)
    endif()
    add_test(NAME e2e.window
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/window_e2e.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR} ${QUENOR_E2E_AUDIO})
    set_tests_properties(e2e.window PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
                         RUN_SERIAL TRUE)
    # The window over AT-SPI: names, descriptions and what is announced.
    add_test(NAME e2e.accessibility
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/accessibility_e2e.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.accessibility PROPERTIES LABELS e2e SKIP_RETURN_CODE 77
                         TIMEOUT 120 RUN_SERIAL TRUE)
  endif()
endif()
