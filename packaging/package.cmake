# The Debian packages, made by CPack from the installation above (scripts/package-deb.sh):
#   cpack --config build/CPackConfig.cmake -G DEB -B build/package
# quenor holds the programs: quenor-render needs no library, but the window and quenor-encode,
# which it runs for the compressed formats, do; a split of the programs would save a user of
# quenor-render alone some 20 MB of libraries and make two packages to keep in step. The C library
# is packaged as Debian packages a library: libquenor1 the shared library a program loads (named
# for its soname, so that a later interface can be installed beside it), libquenor-dev what
# building against it needs. None of the programs links the library.
set(CPACK_PACKAGE_NAME quenor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenor developers")
set(CPACK_PACKAGE_CONTACT "The Quenor developers <quenor@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL quenor)
if(TARGET quenor_shared)
  list(APPEND CPACK_COMPONENTS_ALL libquenor dev)
endif()
set(CPACK_DEBIAN_QUENOR_PACKAGE_NAME quenor)
set(CPACK_DEBIAN_QUENOR_PACKAGE_SECTION sound)
# The dialogs are laid out for Arial's metrics, which Liberation Sans shares.
set(CPACK_DEBIAN_QUENOR_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_DEBIAN_LIBQUENOR_PACKAGE_NAME libquenor1)
set(CPACK_DEBIAN_LIBQUENOR_PACKAGE_SECTION libs)
# The shlibs file, so that a package built against the library depends on it (only libquenor1
# holds a shared library, so only it gets one), and ldconfig run by dpkg's trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# CPack writes "ldconfig" into a postinst and postrm of its own for a library under /usr/lib, which
# Debian has replaced by the trigger (lintian: maintscript-calls-ldconfig), unless scripts of those
# names are among the control files. Named here and never made, they keep CPack's out: it warns
# that the two are missing and packs the trigger alone.
configure_file(${CMAKE_SOURCE_DIR}/packaging/libquenor1.triggers ${CMAKE_BINARY_DIR}/man/triggers
               COPYONLY)
set(CPACK_DEBIAN_LIBQUENOR_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/man/triggers
    ${CMAKE_BINARY_DIR}/man/no-script/postinst ${CMAKE_BINARY_DIR}/man/no-script/postrm)
set(CPACK_DEBIAN_LIBQUENOR_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquenor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libquenor1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBQUENOR_DESCRIPTION "sound-effects engine of Quenor as a C library
The C interface of Quenor's engine (quenor.h): a preset becomes a WAV
image, byte for byte the file quenor-render writes; a kind of sound and a
seed become a new preset; a patch handle edits a sound value by value,
with locks, rolls and mutations. Thread-safe; prints nothing.

This package holds the shared library.")
set(CPACK_COMPONENT_DEV_DESCRIPTION "sound-effects engine of Quenor as a C library (development files)
The C interface of Quenor's engine (quenor.h): a preset becomes a WAV
image, byte for byte the file quenor-render writes; a kind of sound and a
seed become a new preset; a patch handle edits a sound value by value,
with locks, rolls and mutations.

This package holds the header, the static library and the pkg-config
file (pkg-config --cflags --libs quenor).")
# Each package's description: its synopsis, then the extended description, which CPack indents
# (the empty line marked). CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY before every synopsis
# unless it is left at its default, so it is not set.
set(CPACK_DEBIAN_QUENOR_DESCRIPTION
    "sound-effects generator with presets, for games
Quenor sets the parameters of one sound (three oscillators and an LFO,
three envelopes, a state-variable filter, a stereo effect and the output
format), renders it, draws its waveform and plays it. Sounds are saved as
WAV or raw PCM, or for games as Ogg Vorbis, Ogg Opus, FLAC or MP3,
optionally levelled to a loudness target. Rendering is deterministic: the
same preset always gives the same samples.

The package holds the window (quenor), the command-line renderer
(quenor-render, for batches and build pipelines), its player and encoder
helpers, the example presets and the help pages.")
# Only quenor-render is linked statically, and only on purpose: lintian is told why.
set(QUENOR_LINTIAN_OVERRIDES ${CMAKE_BINARY_DIR}/man/quenor.lintian-overrides)
file(WRITE ${QUENOR_LINTIAN_OVERRIDES}
  "# quenor-render is a static position-independent executable, so that a one-sound run spends\n"
  "# no start-up time loading and relocating the C++ library; it has no interpreter and no\n"
  "# dynamic dependencies by design.\n"
  "quenor: shared-library-lacks-prerequisites [usr/bin/quenor-render]\n")
install(FILES ${QUENOR_LINTIAN_OVERRIDES} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quenor)
include(CPack)
