// The reader the program uses: the data converted as it is read, checked against the two-step
// read (the whole chunk, then toEngineSamples), its refusals and the reasons it gives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "soundfiles/wave_reader.h"
#include "tests/soundfiles/sound_file_fixtures.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::pcm16;
using testing::RecordingSink;
using testing::TempFolder;
using testing::waveBytes;
using testing::WaveSpec;

// Run as the traced child of AReadErrorGivesTheSystemsReason (QUENOR_TRACED_READ names the
// file): reads it before the tests start, prints the reason it was refused, and ends.
const bool TRACED_READ = [] {
  const char* path = std::getenv("QUENOR_TRACED_READ");
  if (!path) return false;
  const WaveSamples read = readWaveSamples(path);
  std::fputs(waveProblemText(read).c_str(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}();

std::vector<uint16_t> samplesOf(const uint8_t* p, uint32_t count) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(getU16(p + 2 * i));
  return out;
}

// The two-step read of the same bytes: nothing when it fails.
std::optional<std::vector<uint16_t>> twoStep(const std::vector<uint8_t>& bytes) {
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  SampleBlock block = loadWaveBytes(bytes, format, length);
  if (!block) return std::nullopt;
  uint32_t count = length;
  block = toEngineSamples(std::move(block), format, count);
  if (!block) return std::nullopt;
  return samplesOf(block.get(), count);
}

void expectSame(const WaveSamples& read, const std::optional<std::vector<uint16_t>>& want,
                const std::string& what) {
  ASSERT_EQ(read.loaded(), want.has_value()) << what << ": " << waveProblemText(read);
  if (!want) return;
  ASSERT_TRUE(read.samples) << what;
  EXPECT_EQ(read.count, want->size()) << what;
  EXPECT_EQ(samplesOf(read.samples.get(), read.count), *want) << what;
  const uint8_t* slack = read.samples.get() + 2 * static_cast<std::size_t>(read.count);
  EXPECT_EQ(std::vector<uint8_t>(slack, slack + SAMPLE_BLOCK_SLACK),
            std::vector<uint8_t>(SAMPLE_BLOCK_SLACK, 0))
      << what;
}

struct Layout {
  const char* name;
  uint16_t blockAlign, channels, bits;
};
constexpr Layout LAYOUTS[] = {{"16-bit mono", 2, 1, 16},
                              {"8-bit mono", 1, 1, 8},
                              {"16-bit stereo", 4, 2, 16},
                              {"8-bit stereo", 2, 2, 8},
                              {"24-bit mono", 3, 1, 24}};

WaveSpec specOf(const Layout& l, std::size_t dataBytes) {
  WaveSpec spec;
  spec.blockAlign = l.blockAlign;
  spec.channels = l.channels;
  spec.bits = l.bits;
  spec.rate = 11025;
  spec.listChunk = true;
  spec.data.resize(dataBytes);
  for (std::size_t i = 0; i < dataBytes; ++i) spec.data[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return spec;
}

TEST(WaveSamples, EveryLayoutAndLengthAgreesWithTheTwoStepRead) {
  TempFolder folder;
  // Lengths around the 64 KiB blocks of the file and of the conversion, with partial frames.
  const std::size_t lengths[] = {0, 1, 2, 3, 5, 7, 65535, 65536, 65537, 65539, 2 * 65536 + 3};
  for (const Layout& l : LAYOUTS) {
    for (std::size_t n : lengths) {
      const std::vector<uint8_t> bytes = waveBytes(specOf(l, n));
      const std::string what = std::string(l.name) + " " + std::to_string(n);
      const auto want = twoStep(bytes);
      expectSame(readWaveSamples(bytes), want, what + " bytes");
      const WaveSamples fromFile = readWaveSamples(folder.write("x.wav", bytes));
      expectSame(fromFile, want, what + " file");
      EXPECT_EQ(fromFile.format.nSamplesPerSec, 11025u) << what;
    }
  }
}

TEST(WaveSamples, EveryCutOfAFileAgreesWithTheTwoStepRead) {
  RecordingSink sink;
  TempFolder folder;
  for (const Layout& l : LAYOUTS) {
    const std::vector<uint8_t> full = waveBytes(specOf(l, 13));
    for (std::size_t n = 0; n <= full.size(); ++n) {
      const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
      const auto want = twoStep(cut);
      expectSame(readWaveSamples(cut), want, std::string(l.name) + " cut " + std::to_string(n));
      expectSame(readWaveSamples(folder.write("x.wav", cut)), want,
                 std::string(l.name) + " file cut " + std::to_string(n));
      EXPECT_EQ(waitDepth(), 0);
    }
  }
  EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(WaveSamples, RefusalsNameTheirReason) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WaveSpec past = specOf(LAYOUTS[0], 4);
  past.declaredLength = 1000;
  struct Case {
    const char* what;
    std::string path;
    WaveProblem problem;
    std::string reason;
  };
  const Case cases[] = {
      {"absent", folder.file("absent.wav"), WaveProblem::CannotOpen, "No such file or directory"},
      {"under a file", folder.write("f", {}) + "/x.wav", WaveProblem::CannotOpen,
       "Not a directory"},
      {"a folder", folder.path().string(), WaveProblem::NotRegularFile, "not a regular file"},
      {"a FIFO", fifo, WaveProblem::NotRegularFile, "not a regular file"},
      {"RIFF alone", folder.write("r.wav", {'R', 'I', 'F', 'F'}), WaveProblem::NotWave,
       "not a WAV file (it ends before its format record or its data)"},
      {"data past the end", folder.write("p.wav", waveBytes(past)), WaveProblem::DataPastEnd,
       "its data chunk is longer than the file"},
      {"24-bit", folder.write("24.wav", waveBytes(specOf(LAYOUTS[4], 6))),
       WaveProblem::UnsupportedLayout,
       "block align 3 with 1 channel is none of 8 or 16 bits, mono or stereo"},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    const WaveSamples read = readWaveSamples(c.path);
    EXPECT_EQ(read.problem, c.problem) << c.what;
    EXPECT_EQ(waveProblemText(read), c.reason) << c.what;
    EXPECT_FALSE(read.samples) << c.what;
    EXPECT_EQ(read.fileUnusable(), c.problem == WaveProblem::UnsupportedLayout) << c.what;
    EXPECT_EQ(sink.waitOnCount, 0) << c.what;
  }
}

// A sparse file as large as its header says: the size check passes, and only the limit stands
// between the header and an allocation of twice the data.
std::string sparseWave(const TempFolder& folder, const Layout& l, uint32_t dataBytes) {
  WaveSpec spec = specOf(l, 0);
  spec.declaredLength = dataBytes;
  const std::string path = folder.write("big.wav", waveBytes(spec));
  const int fd = ::open(path.c_str(), O_WRONLY);
  EXPECT_GE(fd, 0);
  struct stat st {};
  ::fstat(fd, &st);
  EXPECT_EQ(::ftruncate(fd, st.st_size + dataBytes), 0);
  ::close(fd);
  return path;
}

TEST(WaveSamples, ASourcePastTheLimitIsRefusedBeforeAnythingIsRead) {
  struct Case {
    Layout layout;
    uint32_t dataBytes;
    uint64_t samples;
    bool loads;
  };
  // 8-bit mono gives a sample a byte (an odd last byte dropped), 16-bit mono one per two bytes.
  const Case cases[] = {
      {LAYOUTS[1], MAX_SOURCE_SAMPLES, MAX_SOURCE_SAMPLES, true},
      {LAYOUTS[1], MAX_SOURCE_SAMPLES + 1, MAX_SOURCE_SAMPLES, true},
      {LAYOUTS[1], MAX_SOURCE_SAMPLES + 2, MAX_SOURCE_SAMPLES + 2ull, false},
      {LAYOUTS[0], 2 * MAX_SOURCE_SAMPLES + 2, MAX_SOURCE_SAMPLES + 1ull, false},
      {LAYOUTS[0], 0xFFFFFFFEu, 0x7FFFFFFFull, false},  // a 4 GiB data chunk
      {LAYOUTS[2], 4 * MAX_SOURCE_SAMPLES + 4, MAX_SOURCE_SAMPLES + 1ull, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    RecordingSink sink;
    const std::string what = std::string(c.layout.name) + " " + std::to_string(c.dataBytes);
    const WaveSamples read = readWaveSamples(sparseWave(folder, c.layout, c.dataBytes));
    EXPECT_EQ(read.loaded(), c.loads) << what;
    if (c.loads) {
      EXPECT_EQ(read.count, c.samples) << what;
      EXPECT_EQ(getU16(read.samples.get() + 2 * (read.count - 1)), 0) << what;
      continue;
    }
    EXPECT_EQ(read.problem, WaveProblem::TooLong) << what;
    EXPECT_TRUE(read.fileUnusable()) << what;
    EXPECT_EQ(read.wantedSamples, c.samples) << what;
    EXPECT_EQ(waveProblemText(read),
              std::to_string(c.samples) + " samples are more than the 67108864 a source may hold")
        << what;
    EXPECT_EQ(sink.waitOnCount, 0) << what;  // nothing was read
  }
}

// A read that fails in the middle of the data gives the system's reason. The failure is injected
// by strace into the traced child's read of the file: found in a first trace, failed in a second.
TEST(WaveSamples, AReadErrorGivesTheSystemsReason) {
  if (std::system("strace -qq -o /dev/null true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  TempFolder folder;
  const std::string path = folder.write("x.wav", waveBytes(specOf(LAYOUTS[0], 200000)));
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string run = "QUENOR_TRACED_READ='" + path + "' strace -qq -e trace=openat,read ";
  const std::string exe = " '" + std::string(self, static_cast<std::size_t>(n)) + "'";
  const std::string log = folder.file("trace"), out = folder.file("out");
  ASSERT_EQ(std::system((run + "-o '" + log + "'" + exe + " > /dev/null").c_str()), 0);
  // The number, among the child's reads, of the second read of the file (the first holds the
  // header, the second data only).
  int reads = 0, at = 0, ofFile = 0;
  std::string fd, line;
  for (std::ifstream in(log); at == 0 && std::getline(in, line);) {
    if (line.rfind("openat(", 0) == 0 && line.find('"' + path + '"') != std::string::npos)
      fd = line.substr(line.rfind("= ") + 2);
    if (line.rfind("read(", 0) != 0) continue;
    ++reads;
    if (!fd.empty() && line.rfind("read(" + fd + ",", 0) == 0 && ++ofFile == 2) at = reads;
  }
  ASSERT_GT(at, 0);
  const std::string inject = "-o /dev/null -e inject=read:error=EIO:when=" + std::to_string(at);
  ASSERT_EQ(std::system((run + inject + exe + " > '" + out + "'").c_str()), 0);
  std::ifstream in(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Input/output error");
}

}  // namespace
}  // namespace quenor
