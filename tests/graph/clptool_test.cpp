// clptool end to end: pack -> info -> unpack -> pack through the built program, and its refusals.
#include "graph/Clipfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace cf = gw::clipfile;
namespace fs = std::filesystem;

namespace {

// Runs the built clptool program through the shell and judges it by its exit status, its output
// and the files it leaves behind. Clptool starts one command and returns a ToolRun, whose status
// is the exit code, or -1 when the program could not be started or did not exit normally.
// ClptoolTest gives each test a fresh folder for its files and removes it afterwards. Status 0
// stands for success, 1 for input the tool refuses and 2 for a wrong command line.
struct ToolRun {
  int status;
  std::string out;
};

// Runs clptool with the given arguments (paths we made ourselves, quoted) and collects stdout + stderr.
ToolRun Clptool(const std::string& args) {
  // CLPTOOL_PATH must be a string literal, as it is joined to its neighbours at compile time.
  // Stderr is merged into stdout because popen reads only the latter.
  const std::string cmd = "'" CLPTOOL_PATH "' " + args + " 2>&1";
  ToolRun run{-1, {}};
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) run.out += buf;
  // The output has been read to its end by now, so the tool cannot be cut off while writing. The
  // result is a wait status, not yet an exit code.
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The quotes keep a path with spaces in one argument; the path itself must hold no single quote.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class ClptoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = gwtest::FreshTempFolder("clptool");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace

TEST_F(ClptoolTest, PackInfoUnpackRoundTrip) {
  const fs::path first = dir / "first.clp", second = dir / "second.clp", unpacked = dir / "unpacked";
  ASSERT_EQ(Clptool("pack " + Quote(CLPTOOL_FIXTURE) + " " + Quote(first)).status, 0);

  const ToolRun info = Clptool("info " + Quote(first));
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("\"rate\": 12.5"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("{\"width\": 5, \"height\": 4, \"bits\": 24, \"key\": 16711935}"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("{\"image\": 1, \"x\": 2.25, \"y\": -1, \"z\": 3, \"commands\": [3, 1]}"), std::string::npos) << info.out;

  // Transparent PNG pixels became the key; an opaque pixel of the key colour was kept visible.
  cf::Clip clip;
  std::string why;
  ASSERT_TRUE(cf::ReadClipFile(first.string(), clip, why)) << why;
  const cf::Image& ball = clip.images[0];
  EXPECT_TRUE(cf::IsKey(ball, ball.pixel(0, 0)));
  EXPECT_TRUE(cf::IsKey(ball, ball.pixel(4, 3)));
  EXPECT_FALSE(cf::IsKey(ball, ball.pixel(2, 1)));
  // Red 40, green 60 and blue 200 packed as 0xRRGGBB, which is 0x283CC8.
  EXPECT_EQ(ball.pixel(1, 1), (40u << 16) | (60u << 8) | 200u);
  EXPECT_EQ(clip.images[1].height, -1);

  ASSERT_EQ(Clptool("unpack " + Quote(first) + " " + Quote(unpacked)).status, 0);
  EXPECT_TRUE(fs::exists(unpacked / "image0.png"));
  EXPECT_TRUE(fs::exists(unpacked / "image1.png"));
  ASSERT_EQ(Clptool("pack " + Quote(unpacked) + " " + Quote(second)).status, 0);
  std::vector<std::uint8_t> a, b;
  ASSERT_TRUE(cf::ReadFileBytes(first.string(), a, why));
  ASSERT_TRUE(cf::ReadFileBytes(second.string(), b, why));
  // Equal bytes show that unpacking lost nothing that pack writes, including the rate, offsets,
  // commands and key.
  EXPECT_EQ(a, b);
}

TEST_F(ClptoolTest, RefusesBadInputWithOneLine) {
  const fs::path bad = dir / "bad.clp";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // tool opens the file.
  std::ofstream(bad, std::ios::binary) << std::string(40, '\x89');
  const ToolRun malformed = Clptool("info " + Quote(bad));
  EXPECT_EQ(malformed.status, 1);
  // One line feed means one line of message, with no second report after it.
  EXPECT_EQ(std::count(malformed.out.begin(), malformed.out.end(), '\n'), 1) << malformed.out;
  EXPECT_EQ(Clptool("unpack " + Quote(bad) + " " + Quote(dir / "x")).status, 1);
  EXPECT_EQ(Clptool("info " + Quote(dir / "missing.clp")).status, 1);

  // clip.json naming an image outside its folder, or a frame of a missing image.
  const fs::path src = dir / "src";
  fs::create_directories(src);
  std::ofstream(src / "clip.json") << R"({"images": [{"file": "../secret.png"}], "frames": []})";
  EXPECT_EQ(Clptool("pack " + Quote(src) + " " + Quote(dir / "o.clp")).status, 1);
  // Frame 0 refers to image 0, but the image list is empty.
  std::ofstream(src / "clip.json", std::ios::trunc) << R"({"images": [], "frames": [{"image": 0}]})";
  EXPECT_EQ(Clptool("pack " + Quote(src) + " " + Quote(dir / "o.clp")).status, 1);
  // The JSON text breaks off inside the images list, so this one fails in parsing.
  std::ofstream(src / "clip.json", std::ios::trunc) << R"({"rate": 1, "images": [)";
  EXPECT_EQ(Clptool("pack " + Quote(src) + " " + Quote(dir / "o.clp")).status, 1);
  // A frame placed where the game's reader refuses it is refused here too, and no file is left.
  fs::copy_file(fs::path(CLPTOOL_FIXTURE) / "dot.png", src / "dot.png");
  // The image exists and its index is valid, which leaves the x of 1e9 as the reason for the
  // refusal.
  std::ofstream(src / "clip.json", std::ios::trunc) << R"({"images": [{"file": "dot.png"}], "frames": [{"image": 0, "x": 1e9}]})";
  const ToolRun farAway = Clptool("pack " + Quote(src) + " " + Quote(dir / "far.clp"));
  EXPECT_EQ(farAway.status, 1) << farAway.out;
  EXPECT_EQ(std::count(farAway.out.begin(), farAway.out.end(), '\n'), 1) << farAway.out;
  EXPECT_FALSE(fs::exists(dir / "far.clp"));

  // In order: no command, a missing operand, one operand too many, a missing target and an unknown
  // command.
  for (const char* args : {"", "info", "info a b", "pack onlyone", "frobnicate x"}) EXPECT_EQ(Clptool(args).status, 2) << args;
}
