// The core's recording sink, built into the window tests' support library: the core's own test
// support library brings GoogleTest along, which the window tests do not use.
#include "tests/support/recording_sink.cpp"
