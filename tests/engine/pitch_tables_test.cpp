#include "engine/pitch_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/random_sequence.h"

namespace quenor {
namespace {

TEST(PitchTables, PublishedCheckValues) {
  struct Row {
    uint32_t p;
    uint16_t step, period;
  };
  const Row rows[] = {{0, 6, 10788},    {2400, 24, 2697},  {7200, 388, 168},  {8100, 653, 100},
                      {9600, 1554, 42}, {13199, 12432, 5}, {20000, 12432, 5}, {29999, 12432, 5}};
  const PitchTables& tables = pitchTables();
  for (const Row& r : rows) {
    EXPECT_EQ(tables.step[r.p], r.step) << "p=" << r.p;
    EXPECT_EQ(tables.period[r.p], r.period) << "p=" << r.p;
  }
}

// The tables the program uses (made by the compiler where it can) hold what the recipe gives with
// the C library's pow and round called at run time: through pointers the compiler cannot see
// through, so that it cannot fold the calls itself.
TEST(PitchTables, AreWhatTheRecipeGivesAtRunTime) {
  double (*volatile pow)(double, double) = [](double x, double y) { return std::pow(x, y); };
  double (*volatile round)(double) = [](double x) { return std::round(x); };
  const auto atRunTime = std::make_unique<PitchTables>(buildPitchTables(
      [&](double x, double y) { return pow(x, y); }, [&](double x) { return round(x); }));
  const PitchTables& tables = pitchTables();
  for (int p = 0; p < PITCH_TABLE_SIZE; ++p) {
    ASSERT_EQ(tables.step[p], atRunTime->step[p]) << "p=" << p;
    ASSERT_EQ(tables.period[p], atRunTime->period[p]) << "p=" << p;
  }
}

TEST(RandomSequence, SeedSixSixSix) {
  RandomSequence r;
  r.seed(666);
  const uint16_t expected[] = {1263, 20556, 18518, 9440, 25565};
  for (uint16_t e : expected) EXPECT_EQ(r.next(), e);
}

}  // namespace
}  // namespace quenor
