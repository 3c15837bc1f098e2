/*
 * Starts a PulseAudio server and parec recorders as child processes, and looks for expected
 * samples in what the recorders wrote. Both constructors find the program on PATH, spawn it, poll
 * until it is ready and only then set pid_, so a failed start leaves running() false and a reason
 * in whyNot_. A recording takes its address, client environment and folder from a running server,
 * so the server must start first and its folder must last as long as the recording is read.
 */
#include "tests/support/pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

extern char** environ;

namespace quenor::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto POLL = std::chrono::milliseconds(20);
constexpr auto START_TIMEOUT = std::chrono::seconds(10);
constexpr auto STOP_GRACE = std::chrono::seconds(5);

int recordings = 0;  // numbers the recordings' files, so that several share a server's folder

// The whole environment of this process with `set` replacing (or adding) its variables.
std::vector<std::string> environmentWith(const Environment& set) {
  std::vector<std::string> env;
  // An entry is matched by the whole name before its '=', so setting HOME drops "HOME=/x" but
  // keeps "HOMEPAGE=y". Without the removal the child would get two entries of one name.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced =
        std::any_of(set.begin(), set.end(), [&](const auto& kv) { return kv.first == name; });
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// Starts program with args and env, its standard output and error going to `output`. The child
// gets SIGTERM when this thread ends, so it cannot outlive a test that dies. -1 on failure.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const fs::path& output) {
  // Everything the child needs is prepared here: between fork and exec only system calls.
  std::vector<char*> argv, envp;
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // These pointers go into the strings of argStore, so the vector must be complete by now: a later
  // insertion could move the strings and leave argv dangling.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string out = output.string();
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  // The parent leaves here with the child's pid, or with -1 when fork failed. A failed open or
  // exec shows only later, as a child that exits with 127 and that waitUntil finds ended.
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent died before prctl took effect, no signal would come for it; the changed parent
  // pid reveals that case.
  if (::getppid() != parent) ::_exit(127);
  const int in = ::open("/dev/null", O_RDONLY);
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
  if (in < 0 || fd < 0) ::_exit(127);
  ::dup2(in, 0);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

// True when the child has ended (and has been reaped).
bool reaped(pid_t pid) {
  int status = 0;
  const pid_t r = ::waitpid(pid, &status, WNOHANG);
  // waitpid gives 0 while the child runs. ECHILD means there is no such child left to collect, so
  // asking again after a successful reap still answers true.
  return r == pid || (r < 0 && errno == ECHILD);
}

// The child is reaped by the polling or, after SIGKILL, by the blocking waitpid. The system may
// then reuse the pid, so both stop() methods forget it by setting pid_ to -1.
void terminate(pid_t pid) {
  ::kill(pid, SIGTERM);
  const auto deadline = Clock::now() + STOP_GRACE;
  while (!reaped(pid)) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(POLL);
  }
}

bool socketAccepts(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  // sun_path must also hold the terminating zero: with its 108 bytes on Linux, a path of 107
  // characters fits and one of 108 does not.
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Polls `ready` until it holds, the child ends, or the start timeout passes.
bool waitUntil(pid_t pid, const std::function<bool()>& ready, std::string& why) {
  const auto deadline = Clock::now() + START_TIMEOUT;
  // ready() is asked before reaped(), and a false return comes after the child has been reaped or
  // terminated, so the constructors can leave pid_ at -1.
  while (!ready()) {
    if (reaped(pid)) {
      why = "it ended at once";
      return false;
    }
    if (Clock::now() > deadline) {
      why = "it did not get ready within 10 seconds";
      terminate(pid);
      return false;
    }
    std::this_thread::sleep_for(POLL);
  }
  return true;
}

// Steps back one newline per count and cuts there, so the result starts with that newline:
// "a\nb\nc" with n = 1 gives "\nc". The callers therefore add it straight after a colon.
std::string lastLines(const std::string& text, int n) {
  std::size_t pos = text.size();
  while (n-- > 0 && pos > 0) pos = text.rfind('\n', pos - 1);
  return pos == std::string::npos ? text : text.substr(pos);
}

}  // namespace

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets a trailing colon give one last empty entry, meaning the current folder. For
  // "/usr/bin::/bin" the pieces start at 0, 9 and 10 and give "/usr/bin", "." and "/bin".
  while (start <= dirs.size()) {
    const std::size_t colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon == std::string::npos ? colon : colon - start);
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return "";
}

bool processGone(pid_t pid) {
  // Signal 0 delivers nothing and only checks that the pid exists. Unlike reaped(), this does not
  // collect the child, so its exit status stays there for terminate().
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  // A zombie waits for its parent only; it runs nothing and holds no socket.
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold spaces and parentheses, so the last ')' counts: in
  // "812 (a) b) Z 1" the state is two characters after it. An empty text, as when the process
  // vanishes after the kill check, counts as gone.
  const std::size_t paren = stat.rfind(')');
  return stat.empty() ||
         (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z');
}

std::size_t findBlock(std::span<const uint8_t> data, std::span<const uint8_t> block) {
  // An empty block is found at 0 even in empty data, so a sound with nothing but silent frames
  // counts as recorded at once.
  if (block.empty()) return 0;
  const auto it = std::search(data.begin(), data.end(),
                              std::boyer_moore_horspool_searcher(block.begin(), block.end()));
  return it == data.end() ? std::string::npos : static_cast<std::size_t>(it - data.begin());
}

// ---- PulseServer

PulseServer::PulseServer(const SinkFormat& sink) {
  const std::string program = findProgram("pulseaudio");
  if (program.empty()) {
    whyNot_ = "pulseaudio is not installed (Debian package pulseaudio)";
    return;
  }
  for (const char* sub : {"run", "home", "config", "state"}) fs::create_directories(dir_ / sub);
  ::chmod((dir_ / "run").c_str(), 0700);
  std::ofstream(dir_ / "client.conf");  // no user or system client settings reach the tests

  const std::string socket = (dir_ / "run" / "native").string();
  // --daemonize=no keeps the server in the spawned process, whose pid is the one to signal and
  // wait for, and --exit-idle-time=-1 keeps it alive while no client is connected.
  const std::vector<std::string> args = {
      "-n",  // no default script: only the two modules below
      "--daemonize=no",
      "--system=false",
      "--exit-idle-time=-1",
      "--disallow-exit",
      "--disallow-module-loading=no",
      "--use-pid-file=no",
      "--realtime=no",
      "--high-priority=no",
      "--resample-method=trivial",
      "--log-level=info",
      "--log-target=file:" + (dir_ / "server.log").string(),
      "-L",
      "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
      "-L",
      std::string("module-null-sink sink_name=") + SINK + " format=" + sink.format + " rate=" +
          std::to_string(sink.rate) + " channels=" + std::to_string(sink.channels) + " norewinds=1",
  };
  const Environment env = {
      {"HOME", (dir_ / "home").string()},
      {"XDG_RUNTIME_DIR", (dir_ / "run").string()},
      {"PULSE_RUNTIME_PATH", (dir_ / "run").string()},
      {"XDG_CONFIG_HOME", (dir_ / "config").string()},
      {"PULSE_STATE_PATH", (dir_ / "state").string()},
      {"PULSE_SERVER", ""},
      {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
      {"DISPLAY", ""},
  };
  const pid_t pid = spawn(program, args, environmentWith(env), dir_ / "server.out");
  if (pid < 0) {
    whyNot_ = std::string("pulseaudio could not be started: ") + std::strerror(errno);
    return;
  }
  std::string why;
  if (!waitUntil(
          pid, [&] { return socketAccepts(socket); }, why)) {
    whyNot_ = "pulseaudio cannot run here (" + why + "):" + lastLines(log(), 6);
    return;
  }
  pid_ = pid;
}

PulseServer::~PulseServer() {
  // The server must end before its folder goes: dir_ is destroyed after this body, and a running
  // server still has its socket and log there.
  stop();
  for (const auto& [name, value] : savedEnvironment_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

std::string PulseServer::address() const { return "unix:" + (dir_ / "run" / "native").string(); }

Environment PulseServer::clientEnvironment() const {
  return {
      {"PULSE_SERVER", address()},
      {"PULSE_COOKIE", (dir_ / "config" / "pulse" / "cookie").string()},
      {"PULSE_CLIENTCONFIG", (dir_ / "client.conf").string()},
      {"PULSE_SINK", SINK},
      {"SDL_AUDIODRIVER", "pulseaudio"},
  };
}

void PulseServer::useInThisProcess() {
  for (const auto& [name, value] : clientEnvironment()) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may overwrite or free the text that getenv
    // points to.
    savedEnvironment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

void PulseServer::stop() {
  if (pid_ <= 0) return;
  terminate(pid_);
  pid_ = -1;
}

std::string PulseServer::log() const {
  return slurp(dir_ / "server.log") + slurp(dir_ / "server.out");
}

// ---- MonitorRecording

MonitorRecording::MonitorRecording(const PulseServer& server, const SinkFormat& format)
    : file_(server.folder() /
            ("monitor-" + std::to_string(++recordings) + "-" + format.format + "-" +
             std::to_string(format.rate) + "-" + std::to_string(format.channels) + ".raw")),
      format_(format) {
  const std::string program = findProgram("parec");
  if (program.empty()) {
    whyNot_ = "parec is not installed (Debian package pulseaudio-utils)";
    return;
  }
  if (!server.running()) {
    whyNot_ = "no server";
    return;
  }
  const fs::path messages = fs::path(file_).replace_extension(".log");
  const std::vector<std::string> args = {
      "--verbose",
      "--server=" + server.address(),
      std::string("--device=") + PulseServer::MONITOR,
      "--format=" + format.format,
      "--rate=" + std::to_string(format.rate),
      "--channels=" + std::to_string(format.channels),
      "--latency-msec=20",
      "--raw",
      file_.string(),
  };
  const pid_t pid = spawn(program, args, environmentWith(server.clientEnvironment()), messages);
  if (pid < 0) {
    whyNot_ = std::string("parec could not be started: ") + std::strerror(errno);
    return;
  }
  // Recording has begun once the stream is connected to the monitor.
  std::string why;
  if (!waitUntil(
          pid, [&] { return slurp(messages).find("Connected to device") != std::string::npos; },
          why)) {
    whyNot_ = "parec did not record (" + why + "):" + lastLines(slurp(messages), 6);
    return;
  }
  pid_ = pid;
}

MonitorRecording::~MonitorRecording() { stop(); }

std::vector<uint8_t> MonitorRecording::bytes() const {
  const std::string s = slurp(file_);
  return std::vector<uint8_t>(s.begin(), s.end());
}

namespace {

// The bytes with every frame of silence left out (0x80 in each 8-bit sample, 0 in each 16-bit).
std::vector<uint8_t> withoutSilentFrames(std::span<const uint8_t> bytes, const SinkFormat& f) {
  const bool eightBit = f.format == "u8";
  const std::size_t frame = std::size_t{f.channels} * (eightBit ? 1 : 2);
  const uint8_t silence = eightBit ? 0x80 : 0;
  std::vector<uint8_t> kept;
  kept.reserve(bytes.size());
  // Steps by whole frames, so channels must not be 0. For s16le stereo a frame is 4 bytes: 10
  // bytes give frames at 0 and 4, and the last 2 are dropped. A frame with sound in one channel is
  // kept whole, so the channels stay aligned.
  for (std::size_t at = 0; at + frame <= bytes.size(); at += frame) {
    const auto one = bytes.subspan(at, frame);
    if (std::any_of(one.begin(), one.end(), [&](uint8_t b) { return b != silence; }))
      kept.insert(kept.end(), one.begin(), one.end());
  }
  return kept;
}

}  // namespace

bool MonitorRecording::holds(std::span<const uint8_t> sound) const {
  return findBlock(withoutSilentFrames(bytes(), format_), withoutSilentFrames(sound, format_)) !=
         std::string::npos;
}

bool MonitorRecording::waitForRecorded(std::span<const uint8_t> sound,
                                       std::size_t soundBytes) const {
  const auto guard = Clock::now() + std::chrono::seconds(HANG_GUARD_SECONDS);
  const std::vector<uint8_t> wanted = withoutSilentFrames(sound, format_);
  std::size_t limit = 0;
  while (true) {
    const std::vector<uint8_t> recorded = bytes();
    if (findBlock(withoutSilentFrames(recorded, format_), wanted) != std::string::npos) return true;
    // Set from the first snapshot: 100000 bytes recorded and soundBytes of 44100 give a limit of
    // 144100. The search above comes first, so the snapshot that reaches the limit is still
    // searched before the wait gives up.
    if (limit == 0) limit = recorded.size() + soundBytes;
    if (recorded.size() >= limit || pid_ <= 0 || processGone(pid_) || Clock::now() > guard)
      return false;
    std::this_thread::sleep_for(POLL);
  }
}

void MonitorRecording::stop() {
  if (pid_ <= 0) return;
  terminate(pid_);
  pid_ = -1;
}

}  // namespace quenor::testing
