// Make on Change in the real window, offscreen: the time from the end of a user change (a click
// on Boost Amp) to the moment the first sample of the new sound is handed to the sound output,
// for each example preset. The window's own work is in it: the Make, both wave views and the
// status pane drawn, the undo step. The output is a stand-in that notes the time it is called,
// where the audio layer queues the whole image at once; with the audio layer in the build, the
// Audition/SDL rows time the real one on a private PulseAudio null sink: the device of the
// sound still playing closed, one opened in the new sound's format, its samples queued.
//   build/quenor_audition_bench [--benchmark_filter=explosion] [PRESETS_DIR]
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sample_buffer.h"
#include "output/playback.h"
#include "shell/commands/window_commands.h"
#include "shell/help/help_menu.h"
#include "shell/panel/synth_panel.h"
#include "shell/window/main_window.h"
#include "shell/window/window_sink.h"

#ifdef QUENOR_HAS_AUDIO
#include "audio/sdl_sound_output.h"
#include "tests/support/pulse_server.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the sound has been handed over: to a real output (audition), when it returns.
class TimedOutput final : public quenor::SoundOutput {
 public:
  explicit TimedOutput(quenor::SoundOutput* real = nullptr) : real_(real) {}
  int deviceCount() override { return 1; }
  bool playImage(std::span<const uint8_t> image) override {
    if (!image.empty()) queued = Clock::now();
    return true;
  }
  bool playImageAsync(std::span<const uint8_t> image) override {
    const bool played = !real_ || real_->playImageAsync(image);
    if (!image.empty()) queued = Clock::now();
    return played;
  }
  void playFileAsync(const std::string&) override {}
  void stop() override {
    if (real_) real_->stop();
  }
  Clock::time_point queued;

 private:
  quenor::SoundOutput* real_;
};

struct Window {
  Window() : panel(new quenor::ui::SynthPanel(buffer.bytes())) {
    window.placePanel(panel);
    commands = std::make_unique<quenor::ui::WindowCommands>(&window, panel, &help);
    window.show();
  }
  ~Window() { commands.reset(); }

  quenor::SampleBuffer buffer;
  quenor::ui::MainWindow window;
  quenor::ui::WindowSink sink{&window, window.statusLine(), window.upperView(), window.lowerView()};
  quenor::ui::SynthPanel* panel;
  quenor::ui::HelpCommands help{&window, QString()};
  std::unique_ptr<quenor::ui::WindowCommands> commands;
};

void auditionAfterAClick(benchmark::State& state, const std::string& preset,
                         quenor::SoundOutput* real) {
  TimedOutput output(real);
  quenor::SoundOutput* previous = quenor::installSoundOutput(&output);
  {
    Window w;
    if (!w.panel->synth().loadPreset(preset)) {
      state.SkipWithError("the preset did not load");
    } else {
      auto* boost = w.panel->controls().find<QAbstractButton>(quenor::ui::synthid::BOOST_AMP);
      for (auto _ : state) {
        QCoreApplication::processEvents();  // what the last round left to paint
        const Clock::time_point released = Clock::now();
        boost->click();  // the click ends the change: Make on Change makes and plays
        if (output.queued < released) {
          state.SkipWithError("nothing was played");
          break;
        }
        state.SetIterationTime(std::chrono::duration<double>(output.queued - released).count());
      }
    }
  }
  output.stop();
  quenor::installSoundOutput(previous);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());  // Make on Change at its default
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QDir presets(argc > 1 ? QString::fromLocal8Bit(argv[1])
                              : QStringLiteral(QUENOR_SOURCE_DIR "/presets"));
  std::vector<std::pair<std::string, quenor::SoundOutput*>> outputs{{"Audition/", nullptr}};
#ifdef QUENOR_HAS_AUDIO
  quenor::testing::PulseServer server;
  std::unique_ptr<quenor::SdlSoundOutput> sdl;
  if (server.running()) {
    server.useInThisProcess();
    sdl = std::make_unique<quenor::SdlSoundOutput>();
    if (sdl->ready()) outputs.emplace_back("Audition/SDL/", sdl.get());
  }
#endif
  for (const auto& [prefix, real] : outputs) {
    for (const QString& name : presets.entryList({QStringLiteral("*.syn")}, QDir::Files)) {
      const std::string path = presets.filePath(name).toStdString();
      quenor::SoundOutput* output = real;
      benchmark::RegisterBenchmark(
          (prefix + name.toStdString()).c_str(),
          [path, output](benchmark::State& s) { auditionAfterAClick(s, path, output); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
