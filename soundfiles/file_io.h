// Whole-file reads and safe whole-file replacement, shared by every format that Quenor writes
// (presets, oscillator files, output sounds).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quenor {

// The C library's text for an error number; "Error 0" when none was recorded.
std::string systemErrorText(int errorNumber);

// Writes bytes to path. On failure returns false with errorNumber set (errno of the failing
// call).
// - A regular file (or a new name) is written to a temporary file in the target's folder,
//   synced, and renamed over the target; the folder is synced after the rename. Where the file
//   system allows it the temporary file has no name while it is written (O_TMPFILE) and is
//   linked in as ".quenor-XXXXXX" only to be renamed, so even a kill that cannot be caught
//   leaves nothing; elsewhere it is a named ".quenor-XXXXXX" file from the start. The folder
//   is opened once and the temporary file named within it, so any target whose path the system
//   accepts can be written, however little room its path leaves for a longer name.
//   A failed write (full disk, file-size limit) never destroys the file that was there and
//   leaves no temporary file behind, nor does SIGINT, SIGTERM or SIGHUP arriving meanwhile. The
//   replaced file's permission bits are kept; a new file gets the usual 0666 & ~umask. The
//   replacement is a new file: it belongs to the user who wrote it.
// - A symbolic link is followed to its final target, which is replaced as above: the link stays
//   a link. A dangling link creates its target.
// - An existing regular file that the user may not write, or that has no write permission bit
//   at all (root included), is refused with EACCES and left as it is.
// - A character device, FIFO or socket is opened and written directly, never replaced; a FIFO
//   without a reader is refused with ENXIO (the open never waits for one). A folder is refused
//   with EISDIR.
//
// With a batch, the file and its folder are not synced here: the file's write-back is started
// at once, so that the disk works while the batch makes its next sounds, and the batch records
// the file system, which sync() flushes once for all the files written since (a batch of many
// small files needs that to be fast). The program must call sync() before it counts the files
// as saved.
class BatchSync;
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, int& errorNumber,
                 BatchSync* batch = nullptr);

class BatchSync {
 public:
  // Reads the umask once for the batch's new files. While any BatchSync lives, the handler that
  // removes a temporary file on SIGINT, SIGTERM or SIGHUP stays installed between files.
  BatchSync();
  ~BatchSync();
  BatchSync(const BatchSync&) = delete;
  BatchSync& operator=(const BatchSync&) = delete;

  // Records the file system that holds folder, once per file system. Its write-back errors
  // count from the first add on, so a batch should add its folder before it writes.
  void add(const std::string& folder);
  // Starts the write-back of the batch's file open as fd, without waiting for it.
  void written(int fd);
  // Flushes every recorded file system to its disk (one syncfs each) and forgets them; false
  // with errorNumber set when a folder could not be opened or a write-back failed.
  bool sync(int& errorNumber);

  // 0666 less the umask as it was when the batch began: the permission bits of a new file.
  unsigned newFileMode() const { return newFileMode_; }

 private:
  struct FileSystem {
    std::string folder;  // as first given; later files in the same folder need no look-up
    uint64_t device;
    int fd;     // the folder, open from the first add on; -1 when it could not be opened
    int error;  // why it could not be opened
  };
  std::vector<FileSystem> fileSystems_;
  unsigned newFileMode_;
};

// For tests: false writes through the named temporary file, as on a file system without
// unnamed files; true (the default) uses unnamed files where the file system has them.
void useUnnamedTemporaryFiles(bool use);

// For tests: called in the writing process once the temporary file holds every byte, just
// before it is renamed over the target (an unnamed one: before it is linked in), with the
// guarded signals not blocked, so a test can end the process at exactly that point; nullptr
// (the default) for none.
void setTemporaryFileFilledHook(void (*hook)());

// Writes all bytes to an open descriptor, retrying after interrupts and short writes. A pipe or
// FIFO whose reader has gone fails with EPIPE; the write raises no SIGPIPE.
bool writeAllBytes(int fd, std::span<const uint8_t> bytes, int& errorNumber);

// Reads at most maxBytes of a file, never waiting: a FIFO or a terminal gives at once what it
// holds. Nothing when it cannot be opened or read (errorNumber set: EISDIR for a folder, ENXIO
// for a FIFO without a writer).
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes,
                                                  int& errorNumber);

}  // namespace quenor
