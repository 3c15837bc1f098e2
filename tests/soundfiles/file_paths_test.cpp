#include "soundfiles/file_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

using testing::TempDir;

TEST(NearPresetPath, NameGoesIntoThePresetsFolder) {
  struct Case {
    const char* path;
    const char* preset;
    const char* expected;
  };
  // A drive colon ends the folder part just as a slash does: "D:X.SYN" leaves "D:", giving
  // "D:BELL.WAV".
  const Case cases[] = {
      {"C:\\SOUNDS\\BELL.WAV", "D:\\PRESETS\\X.SYN", "D:\\PRESETS\\BELL.WAV"},
      {"C:\\SOUNDS\\BELL.WAV", "", "BELL.WAV"},
      {"C:BELL.WAV", "D:X.SYN", "D:BELL.WAV"},
      {"/home/a/sounds/bell.wav", "/home/b/presets/x.syn", "/home/b/presets/bell.wav"},
      {"bell.wav", "x.syn", "bell.wav"},
      {"sounds/bell.wav", "", "bell.wav"},
      {"C:\\SOUNDS\\BELL.WAV", "D:\\PRESETS\\", "D:\\PRESETS\\BELL.WAV"},
  };
  for (const Case& c : cases) EXPECT_EQ(nearPresetPath(c.path, c.preset), c.expected) << c.path;
}

TEST(NearPresetPath, FindsANameThatDiffersOnlyInCase) {
  TempDir folder;
  folder.write("bell.wav", {1});
  const std::string folderPath = folder.path().string() + "/";
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\BELL.WAV", folderPath + "X.SYN"), folderPath + "bell.wav");
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\GONG.WAV", folderPath + "X.SYN"), folderPath + "GONG.WAV");

  folder.write("BELL.WAV", {2});  // the exact name wins
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\BELL.WAV", folderPath + "X.SYN"), folderPath + "BELL.WAV");

  folder.write("zap.wav", {3});  // Z is a letter too: the last one of A ... Z
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\ZAP.WAV", folderPath + "X.SYN"), folderPath + "zap.wav");

  // Several variants of a missing name: the alphabetically first of them (byte order, so
  // upper case first), whatever order the folder lists them in.
  for (const char* variant : {"bell.WAV", "Bell.wav", "bELL.wav", "BELL.wav"})
    folder.write(variant, {4});
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\BeLL.WaV", folderPath + "X.SYN"), folderPath + "BELL.WAV");
  EXPECT_EQ(nearPresetPath("BeLL.wAv", folderPath + "X.SYN"), folderPath + "BELL.WAV");
  std::filesystem::remove(folder.path() / "BELL.WAV");
  EXPECT_EQ(nearPresetPath("BeLL.WaV", folderPath + "X.SYN"), folderPath + "BELL.wav");

  std::filesystem::create_directory(folder.path() / "gong.wav");  // folders are not files
  EXPECT_EQ(nearPresetPath("GONG.WAV", folderPath + "X.SYN"), folderPath + "GONG.WAV");

  // A preset folder that does not exist gives the plain result.
  EXPECT_EQ(nearPresetPath("BELL.WAV", folderPath + "nowhere/X.SYN"),
            folderPath + "nowhere/BELL.WAV");
}

}  // namespace
}  // namespace quenor
