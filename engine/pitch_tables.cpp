#include "engine/pitch_tables.h"

namespace quenor {

namespace {

constexpr auto libraryPow = [](double x, double y) { return LibraryMath::pow(x, y); };
constexpr auto libraryRound = [](double x) { return LibraryMath::round(x); };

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
