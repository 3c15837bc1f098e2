# What `cmake --install` puts where, and the files the window program finds beside itself in the
# build tree (the documents, the start sound and BLANK.SYN, as they are found in share/quenor
# once installed). Included from the top-level CMakeLists.txt.
include(GNUInstallDirs)
# Everything below is the program's package (quenor) unless it names the library's: libquenor
# (libquenor1) or dev (libquenor-dev), or the Python package (python, in no Debian package).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME quenor)

file(GLOB QUENOR_USER_DOCUMENTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/user/*.html)
file(GLOB QUENOR_EXAMPLE_PRESETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/presets/*.syn)
set(QUENOR_START_SOUND ${CMAKE_SOURCE_DIR}/resources/Start.wav)
# The fresh Patch, found among the program's files when the PATCH setting names "BLANK.SYN" and
# the current folder holds none (upper case, so the example presets' *.syn leaves it out).
set(QUENOR_BLANK_PRESET ${CMAKE_SOURCE_DIR}/presets/BLANK.SYN)

install(TARGETS quenor-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The Python package, where Debian's python3 finds packages of a prefix. It is the component
# "python", which `cmake --install` installs with the rest and the Debian packages leave out
# (packaging/package.cmake lists the components they hold). The C library's rules follow below.
if(TARGET _quenor)
  install(TARGETS _quenor LIBRARY DESTINATION ${QUENOR_PYTHON_DIR}/quenor COMPONENT python)
  install(FILES ${CMAKE_SOURCE_DIR}/python/quenor/__init__.py DESTINATION ${QUENOR_PYTHON_DIR}/quenor
          COMPONENT python)
endif()
if(TARGET quenor-play)  # quenor-render --play looks for it beside itself
  install(TARGETS quenor-play RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET quenor-encode)  # compressed formats and loudness: looked for beside the program
  install(TARGETS quenor-encode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET quenor)
  install(TARGETS quenor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The program looks for its data beside itself first, then in ../share/quenor.
  set(QUENOR_BESIDE_PROGRAM ${QUENOR_USER_DOCUMENTS} ${QUENOR_START_SOUND} ${QUENOR_BLANK_PRESET})
  add_custom_command(TARGET quenor POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUENOR_BESIDE_PROGRAM} $<TARGET_FILE_DIR:quenor>
    COMMENT "Documents, start sound and BLANK.SYN beside the program"
    VERBATIM)

  install(FILES ${QUENOR_BESIDE_PROGRAM} ${QUENOR_EXAMPLE_PRESETS}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quenor)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quenor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quenor-preset.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

  # The icon in each size that is drawn (ICON_QUENOR_<n>.png), named for the desktop entry.
  # ICON_QUENOR.png itself is the 32-pixel one.
  install(FILES ${CMAKE_SOURCE_DIR}/resources/bitmaps/ICON_QUENOR.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME quenor.png)
  file(GLOB QUENOR_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/bitmaps/ICON_QUENOR_*.png)
  foreach(icon ${QUENOR_ICONS})
    string(REGEX MATCH "ICON_QUENOR_([0-9]+)\\.png$" matched ${icon})
    if(matched)
      set(size ${CMAKE_MATCH_1})
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME quenor.png)
      if(size EQUAL 256)
        install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/quenor RENAME quenor.png)
      endif()
    endif()
  endforeach()
endif()

# The library's documented examples, built and run against an installation in a temporary prefix.
if(NOT QUENOR_SANITIZE AND NOT QUENOR_FUZZ)
  add_test(NAME install.library
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/library_examples.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(install.library PROPERTIES LABELS install)
endif()

# What an installation holds, checked by installing into a temporary prefix.
if(TARGET quenor)
  add_test(NAME install.layout
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.layout PROPERTIES LABELS install)
endif()

# ---- libquenor (api/quenor.h): the shared library (libquenor.so.1) for programs that use it; the
# header, the link libquenor.so, the static library and quenor.pc for building them. In Debian's
# multiarch folder (lib/x86_64-linux-gnu), which the loader searches under /usr and /usr/local alike.
if(TARGET quenor_shared)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(QUENOR_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  else()
    set(QUENOR_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(TARGETS quenor_shared
          LIBRARY DESTINATION ${QUENOR_LIBDIR} COMPONENT libquenor NAMELINK_COMPONENT dev
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(TARGETS quenor_static ARCHIVE DESTINATION ${QUENOR_LIBDIR} COMPONENT dev)
  install(FILES ${CMAKE_SOURCE_DIR}/api/quenor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          COMPONENT dev)
  string(REGEX REPLACE "[^/]+" ".." QUENOR_PC_UP ${QUENOR_LIBDIR}/pkgconfig)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/quenor.pc.in ${CMAKE_BINARY_DIR}/man/quenor.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/quenor.pc DESTINATION ${QUENOR_LIBDIR}/pkgconfig
          COMPONENT dev)
endif()

# ---- The manual pages (share/man/man1, compressed as Debian keeps them), the licence and the
# changelog (share/doc/quenor). quenor-render's page is made from its --help by help2man, the
# others are written by hand in packaging/man/.
set(QUENOR_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(QUENOR_MAN_PAGES)
set(hand_pages)
if(TARGET quenor-play)
  list(APPEND hand_pages quenor-play)
endif()
if(TARGET quenor-encode)
  list(APPEND hand_pages quenor-encode)
endif()
if(TARGET quenor)
  list(APPEND hand_pages quenor)
endif()
foreach(page ${hand_pages})
  set(QUENOR_VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 ${QUENOR_MAN_DIR}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${QUENOR_MAN_DIR}/${page}.1.gz
    COMMAND gzip -9nf -k ${QUENOR_MAN_DIR}/${page}.1
    DEPENDS ${QUENOR_MAN_DIR}/${page}.1 VERBATIM)
  list(APPEND QUENOR_MAN_PAGES ${QUENOR_MAN_DIR}/${page}.1.gz)
endforeach()
find_program(QUENOR_HELP2MAN help2man)
if(QUENOR_HELP2MAN)
  add_custom_command(OUTPUT ${QUENOR_MAN_DIR}/quenor-render.1.gz
    COMMAND ${CMAKE_COMMAND} -E env QUENOR_RENDER=$<TARGET_FILE:quenor-render>
            QUENOR_VERSION=${PROJECT_VERSION}
            ${QUENOR_HELP2MAN} --no-info --no-discard-stderr
            --name=render\ Quenor\ presets\ to\ sound\ files\ from\ the\ command\ line
            --include=${CMAKE_SOURCE_DIR}/packaging/man/quenor-render.h2m
            --output=${QUENOR_MAN_DIR}/quenor-render.1
            ${CMAKE_SOURCE_DIR}/packaging/man/render-help.sh
    COMMAND gzip -9nf -k ${QUENOR_MAN_DIR}/quenor-render.1
    DEPENDS quenor-render ${CMAKE_SOURCE_DIR}/packaging/man/render-help.sh
            ${CMAKE_SOURCE_DIR}/packaging/man/quenor-render.h2m
    VERBATIM)
  list(APPEND QUENOR_MAN_PAGES ${QUENOR_MAN_DIR}/quenor-render.1.gz)
else()
  message(STATUS "help2man not found: no manual page for quenor-render (scripts/setup-debian.sh)")
endif()
add_custom_command(OUTPUT ${QUENOR_MAN_DIR}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/NEWS > ${QUENOR_MAN_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/NEWS VERBATIM)
add_custom_target(quenor_manual_pages ALL DEPENDS ${QUENOR_MAN_PAGES} ${QUENOR_MAN_DIR}/changelog.gz)
install(FILES ${QUENOR_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Each package has its own copy, as Debian asks.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QUENOR_MAN_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenor)
if(TARGET quenor_shared)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QUENOR_MAN_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libquenor1 COMPONENT libquenor)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QUENOR_MAN_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libquenor-dev COMPONENT dev)
endif()

include(${CMAKE_SOURCE_DIR}/packaging/package.cmake)

# The package itself, made from this build and checked (about 5 s; the release stage of
# scripts/test.sh runs it). A sanitizer build is no package to check.
if(TARGET quenor AND TARGET quenor-encode AND TARGET quenor-play AND QUENOR_HELP2MAN
   AND NOT QUENOR_SANITIZE)
  add_test(NAME package.deb COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/check_package.sh
                                    ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(package.deb PROPERTIES LABELS package)
endif()
