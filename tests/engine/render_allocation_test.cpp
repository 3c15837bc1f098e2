// A render allocates nothing: the global allocation functions of this test program are replaced
// by counting ones, and the count is read around a render of a graph with every kind of stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "base/ids.h"
#include "engine/amplifier.h"
#include "engine/envelope.h"
#include "engine/filters.h"
#include "engine/noise_source.h"
#include "engine/renderer.h"
#include "engine/table_oscillators.h"
#include "notify/notifications.h"

namespace {
long allocations = 0;  // single-threaded: the render runs on the test's thread

void* countedAllocation(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quenor {
namespace {

// Counts what the render shows without allocating itself.
class CountingSink final : public NotificationSink {
 public:
  void statusShown(const std::string&) override { ++statuses; }
  void progressShown(int, int, bool) override { ++steps; }
  int statuses = 0;
  int steps = 0;
};

TEST(RenderAllocation, TheRenderAllocatesNothing) {
  SampleBuffer buffer;
  Renderer r(buffer.bytes(), SAMPLE_BUFFER_FRAMES);
  const uint32_t times[5] = {10, 300, 0, 200, 0};
  const uint16_t levels[5] = {255 << 8, 100 << 8, 100 << 8, 0, 0};
  auto* amp = new Envelope(1, FULL_GAIN, times, levels);
  auto* lfo = new LfoOscillator(30, FULL_GAIN, wave::SAW, 20, true, true);
  lfo->addInput(amp, 500);
  r.modulators.add(amp);
  r.modulators.add(lfo);
  auto* osc = new WaveOscillator(7200, 32767, wave::PULSE, 30, true, false, true);
  osc->addInput(lfo, 1200);
  auto* noise = new NoiseSource(8000, 32767, false, true, false);
  noise->addInput(amp, -3000);
  r.sources.add(osc);
  r.sources.add(noise);
  // A second noise: the two step together frame by frame inside the blocks.
  r.sources.add(new NoiseSource(5000, 20000, true, false, true));
  auto* svf = new StateVariableFilter(120, FULL_GAIN, 100, 100, 50, 155, 40);
  svf->addInput(amp, 64);
  svf->addInput(lfo, 30);
  r.processors.add(svf);
  r.processors.add(new SmoothingFilter(120, FULL_GAIN, 100));
  auto* out = new Amplifier(0xFE00, 0xFE00);
  out->base = 0;
  out->addInput(amp, 0x7FFF);
  r.processors.add(out);
  r.frameCapacity = amp->lengthFrames;

  CountingSink sink;
  NotificationSink* previous = installSink(&sink);
  resetNotificationState();
  const long before = allocations;
  r.render(effect::OFF);
  const long during = allocations - before;
  installSink(previous);

  EXPECT_EQ(during, 0);
  EXPECT_EQ(sink.statuses, 2);  // "Generating", then "Ready"
  EXPECT_EQ(sink.steps, 26);    // the opening 0 and 25 steps
  EXPECT_EQ(r.sampleCount, 2 * amp->lengthFrames);
}

TEST(RenderAllocation, TheCounterSeesAllocations) {
  const long before = allocations;
  auto* g = new Amplifier(0, 0);
  g->addInput(g, 1);
  delete g;
  EXPECT_EQ(allocations - before, 2);
}

}  // namespace
}  // namespace quenor
