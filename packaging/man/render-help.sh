#!/bin/sh
# quenor-render's --help and --version as help2man reads them: "Usage:" and "  or:" lines, and
# the version as "NAME (Quenor) VERSION". QUENOR_RENDER names the program, QUENOR_VERSION its
# version.
case "$1" in
  --version) echo "quenor-render (Quenor) $QUENOR_VERSION" ;;
  *) "$QUENOR_RENDER" --help | sed -e '1s/^usage:/Usage:/' -e '2,4s/^       quenor-render /  or:  quenor-render /' ;;
esac
