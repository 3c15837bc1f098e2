#include "engine/pitch_tables.h"

#include <cmath>

// GCC evaluates pow and round in constant expressions as the C library gives them for the
// recipe's inputs (tests/engine/pitch_tables_test.cpp compares every entry with the recipe run at
// run time): the tables are then part of the program and cost a run nothing. Other compilers
// build them on first use.
#if defined(__GNUC__) && !defined(__clang__)
#define QUENOR_PITCH_TABLES_AT_BUILD_TIME 1
#define QUENOR_LIBRARY_CONSTEXPR constexpr
#else
#define QUENOR_PITCH_TABLES_AT_BUILD_TIME 0
#define QUENOR_LIBRARY_CONSTEXPR
#endif

namespace quenor {

namespace {

QUENOR_LIBRARY_CONSTEXPR double libraryPow(double x, double y) { return std::pow(x, y); }
QUENOR_LIBRARY_CONSTEXPR double libraryRound(double x) { return std::round(x); }

}  // namespace

const PitchTables& pitchTables() {
#if QUENOR_PITCH_TABLES_AT_BUILD_TIME
  static constexpr PitchTables tables = buildPitchTables(libraryPow, libraryRound);
#else
  static const PitchTables tables = buildPitchTables(libraryPow, libraryRound);
#endif
  return tables;
}

}  // namespace quenor
