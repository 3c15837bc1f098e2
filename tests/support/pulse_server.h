// A private PulseAudio server with one null sink, and recordings of that sink's monitor, for
// tests that play real sound: what a program plays on the sink can be read back byte for byte.
// Both are child processes of the test, stopped by their pid; they also get SIGTERM should the
// test process die first, so no server outlives its test.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quenor::testing {

// The null sink's own sample format, in the server's names ("u8", "s16le"), rate in Hz.
struct SinkFormat {
  std::string format = "s16le";
  unsigned rate = 44100;
  unsigned channels = 2;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

class PulseServer {
 public:
  static constexpr const char* SINK = "quenor_null";
  static constexpr const char* MONITOR = "quenor_null.monitor";

  // Starts the server under a runtime folder of its own and waits until it takes connections.
  // When it cannot run here, running() is false and whyNot() says why.
  explicit PulseServer(const SinkFormat& sink = {});
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& whyNot() const { return whyNot_; }
  pid_t pid() const { return pid_; }
  // "unix:/tmp/.../native"
  std::string address() const;
  const std::filesystem::path& folder() const { return dir_.path(); }

  // What a client process needs to play on the sink: the server's address and cookie, the null
  // sink as default, and SDL told to use its PulseAudio driver.
  Environment clientEnvironment() const;
  // Sets clientEnvironment() in this process; the destructor puts the old values back.
  void useInThisProcess();

  // SIGTERM by pid and a wait for the process to end (SIGKILL after 5 seconds). Idempotent.
  void stop();
  // The server's log, for a failure message.
  std::string log() const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  std::string whyNot_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

// parec of the server's monitor in the given format into a file.
class MonitorRecording {
 public:
  MonitorRecording(const PulseServer& server, const SinkFormat& format);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& whyNot() const { return whyNot_; }
  pid_t pid() const { return pid_; }
  // What has been recorded so far.
  std::vector<uint8_t> bytes() const;
  // True when the recording has the samples of `sound` (in the recording's format) one after
  // the other, silent frames aside: a stream that runs dry on a loaded machine has the server
  // play silence until its next samples arrive, which moves the rest of the sound on but leaves
  // every sample as it was.
  bool holds(std::span<const uint8_t> sound) const;
  // Waits until holds(sound). The wait is counted in the sink's own time, not the wall clock's:
  // it gives up once `soundBytes` more have been recorded after it began (the null sink records
  // silence while nothing plays), so a loaded machine that runs the server slowly makes the wait
  // longer, never fails it. False too when the recorder has ended, or after HANG_GUARD_SECONDS
  // should the server stall altogether.
  bool waitForRecorded(std::span<const uint8_t> sound, std::size_t soundBytes) const;
  static constexpr unsigned HANG_GUARD_SECONDS = 300;
  void stop();

 private:
  std::filesystem::path file_;
  SinkFormat format_;
  pid_t pid_ = -1;
  std::string whyNot_;
};

// Where `block` begins in `data`, or std::string::npos.
std::size_t findBlock(std::span<const uint8_t> data, std::span<const uint8_t> block);

// True once no process of that pid is left (a zombie counts as gone).
bool processGone(pid_t pid);

// The program's path when it is on PATH, else empty.
std::string findProgram(const std::string& name);

}  // namespace quenor::testing
