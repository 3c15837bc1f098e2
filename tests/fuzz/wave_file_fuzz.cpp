// libFuzzer target: the file-backed WAV reader. The input, after a filler of k x 4099 bytes (k
// from the input's first byte, 0 ... 31, so the tags and the data cross the reader's 64 KiB file
// blocks anywhere), is written to a file of a private folder and read with readWaveSamples(path)
// as Make reads a source; the result must be exactly that of the same bytes read from memory,
// the reader the tests and wave_fuzz check. Also read: the folder itself, and a FIFO, which must
// be refused without waiting.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "soundfiles/wave_reader.h"

namespace {

constexpr std::size_t FILLER_STEP = 4099;

// The private folder, its file and its FIFO, removed at exit.
struct Folder {
  std::string path;
  std::string file;
  std::string fifo;
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenor-wave-file-XXXXXX";
    if (!::mkdtemp(pattern.data())) __builtin_trap();
    path = pattern;
    file = path + "/x.wav";
    fifo = path + "/fifo.wav";
    if (::mkfifo(fifo.c_str(), 0600) != 0) __builtin_trap();
  }
  ~Folder() {
    ::unlink(file.c_str());
    ::unlink(fifo.c_str());
    ::rmdir(path.c_str());
  }
};

bool same(const quenor::WaveSamples& a, const quenor::WaveSamples& b) {
  if (a.problem != b.problem || a.count != b.count || a.wantedSamples != b.wantedSamples)
    return false;
  if (!a.loaded()) return true;
  return a.format.nSamplesPerSec == b.format.nSamplesPerSec &&
         std::memcmp(a.samples.get(), b.samples.get(),
                     2 * static_cast<std::size_t>(a.count) + quenor::SAMPLE_BLOCK_SLACK) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  static Folder folder;
  std::vector<uint8_t> bytes;
  if (size > 0) bytes.assign((data[0] & 31u) * FILLER_STEP, 'x');
  bytes.insert(bytes.end(), data, data + size);

  const int fd = ::open(folder.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) __builtin_trap();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);

  const WaveSamples fromFile = readWaveSamples(folder.file);
  const WaveSamples fromBytes = readWaveSamples(std::span<const uint8_t>(bytes));
  if (!same(fromFile, fromBytes)) __builtin_trap();

  if (size > 0 && data[0] == 0xFF) {
    if (readWaveSamples(folder.path).problem != WaveProblem::NotRegularFile) __builtin_trap();
    if (readWaveSamples(folder.fifo).problem != WaveProblem::NotRegularFile) __builtin_trap();
  }
  return 0;
}
