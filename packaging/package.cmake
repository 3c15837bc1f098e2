# The Debian package, made by CPack from the installation above (scripts/package-deb.sh):
#   cpack --config build/CPackConfig.cmake -G DEB -B build/package
# One package: quenor-render needs no library, but the window and quenor-encode, which it runs for
# the compressed formats, do; a split would save a user of quenor-render alone some 20 MB of
# libraries and make two packages to keep in step.
set(CPACK_PACKAGE_NAME quenor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenor developers")
set(CPACK_PACKAGE_CONTACT "The Quenor developers <quenor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sound-effects generator with presets, for games")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialogs are laid out for Arial's metrics, which Liberation Sans shares.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
# The extended description; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quenor sets the parameters of one sound (three oscillators and an LFO,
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
