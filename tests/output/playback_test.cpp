// The Test buttons through a fake sound output: what is handed to the output, what the user is
// told, and in which order the status line and the wait cursor come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "output/conversion.h"
#include "output/playback.h"
#include "tests/output/output_sound.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::OutputSound;
using testing::RecordingSink;

const char* const NOT_MADE = "box:Can't play|You must first generate a sound with the MAKE button";
const char* const CANT_PLAY =
    "box:Can't play|Unable to play sound. Your output settings probably exceed the capability of "
    "you sound card.";
const char* const TO_FIX =
    "box:To fix|Check the playrate, (11025, 22050, or 44100), the 16 bit switch, and the stereo "
    "switch.";

// Plays nothing; keeps what it was given and what the user saw at that moment.
class FakeOutput : public SoundOutput {
 public:
  explicit FakeOutput(RecordingSink& sink) : sink_(sink) {}
  int deviceCount() override { return 1; }
  bool playImage(std::span<const uint8_t> image) override {
    images.push_back(image);
    sink_.events.push_back("play:" + statusText() + " wait " + std::to_string(waitDepth()));
    return accept;
  }
  bool playImageAsync(std::span<const uint8_t> image) override {
    images.push_back(image);
    sink_.events.push_back("audition");
    return accept;
  }
  void playFileAsync(const std::string&) override {}
  void stop() override { sink_.events.push_back("stop"); }

  bool accept = true;
  std::vector<std::span<const uint8_t>> images;

 private:
  RecordingSink& sink_;
};

class PlayOutput : public ::testing::Test {
 protected:
  PlayOutput() { previous_ = installSoundOutput(&output); }
  ~PlayOutput() override { installSoundOutput(previous_); }

  // A made sound of 300 frames in 11025 Hz, mono, 8 bits, as Make leaves it.
  void make() {
    sound.start(1200);
    for (uint32_t k = 0; k < sound.frames(); ++k) sound.left(k) = sound.right(k) = 1000 + 40 * k;
    convertOutput(sound.r, 11025, 2, false, false);
  }

  RecordingSink sink;
  FakeOutput output{sink};
  OutputSound sound;

 private:
  SoundOutput* previous_;
};

TEST_F(PlayOutput, PanelTestBeforeAnyMakeOnlyRefuses) {
  make();  // a valid image in the block makes no difference: no Make since start-up
  playOutput(sound.r, false, true);
  EXPECT_EQ(sink.events, std::vector<std::string>{NOT_MADE});
  EXPECT_TRUE(output.images.empty());
  EXPECT_EQ(sink.boxes.at(0).flags, box::ERROR_FLAGS);
}

TEST_F(PlayOutput, StatusAndCursorAroundThePlayInEachButtonsOrder) {
  struct Case {
    bool check, accept;
    std::vector<std::string> events;
  };
  const std::string playing = "play:Playing... wait 1";
  const Case cases[] = {
      {true, true, {"status:Playing...", "wait:on", playing, "wait:off", "status:Ready"}},
      {false, true, {"status:Playing...", "wait:on", playing, "status:Ready", "wait:off"}},
      {true,
       false,
       {"status:Playing...", "wait:on", playing, CANT_PLAY, TO_FIX, "wait:off", "status:Ready"}},
      {false,
       false,
       {"status:Playing...", "wait:on", playing, CANT_PLAY, TO_FIX, "status:Ready", "wait:off"}},
  };
  make();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.check ? "panel" : "designer") + (c.accept ? " played" : " refused"));
    sink.events.clear();
    output.accept = c.accept;
    playOutput(sound.r, true, c.check);
    EXPECT_EQ(sink.events, c.events);
    EXPECT_EQ(waitDepth(), 0);
    EXPECT_EQ(statusText(), "");
  }
}

TEST_F(PlayOutput, TheWholeImageIsHandedOverAsItsHeaderGivesIt) {
  make();
  playOutput(sound.r, true, true);
  ASSERT_EQ(output.images.size(), 1u);
  EXPECT_EQ(output.images[0].data(), sound.r.imageBase);
  EXPECT_EQ(output.images[0].size(), 44u + 300u);
  EXPECT_EQ(sound.rate(), 11025u);
  EXPECT_EQ(sound.channels(), 1u);
  EXPECT_EQ(sound.bits(), 8u);

  // The header rules, not the renderer's count; a length past the buffer is held to it.
  struct Case {
    uint32_t riffLength;
    std::size_t played;
  };
  for (const Case c : {Case{36 + 100, 144}, Case{0xFFFFFFF0u, SAMPLE_BUFFER_BYTES}}) {
    output.images.clear();
    putU32(sound.r.imageBase + 4, c.riffLength);
    playOutput(sound.r, true, true);
    ASSERT_EQ(output.images.size(), 1u);
    EXPECT_EQ(output.images[0].size(), c.played) << c.riffLength;
  }
}

TEST_F(PlayOutput, NoImageInTheBlockPlaysSilenceWithoutABox) {
  // The designer's Test before anything was ever made: the buffer holds zeros, not an image.
  playOutput(sound.r, false, false);
  EXPECT_TRUE(output.images.empty());
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(sink.events,
            (std::vector<std::string>{"status:Playing...", "wait:on", "status:Ready", "wait:off"}));
}

TEST_F(PlayOutput, WithoutAnOutputTheSoundCannotBePlayed) {
  make();
  installSoundOutput(nullptr);
  playOutput(sound.r, true, true);
  EXPECT_EQ(sink.boxLines(), (std::vector<std::string>{std::string(CANT_PLAY).substr(4),
                                                       std::string(TO_FIX).substr(4)}));
  EXPECT_FALSE(playWaveImage(sound.r));
}

// An audition hands the same image over to be played in the background: the window is not
// busy, so neither the status line nor the cursor changes; a refusal shows the two boxes.
TEST_F(PlayOutput, AnAuditionStartsTheImageAndLeavesTheWindowAsItIs) {
  make();
  EXPECT_TRUE(auditionWaveImage(sound.r));
  stopAudition();
  ASSERT_EQ(output.images.size(), 1u);
  EXPECT_EQ(output.images[0].data(), sound.r.imageBase);
  EXPECT_EQ(output.images[0].size(), 44u + 300u);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"audition", "stop"}));

  sink.events.clear();
  output.accept = false;
  EXPECT_FALSE(auditionWaveImage(sound.r));
  EXPECT_EQ(sink.events, (std::vector<std::string>{"audition", CANT_PLAY, TO_FIX}));
}

}  // namespace
}  // namespace quenor
