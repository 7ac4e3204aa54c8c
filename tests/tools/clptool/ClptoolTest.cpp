// clptool end to end: pack -> info -> unpack -> pack through the built program, and its refusals.
#include "clipfile/ClipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace cf = gw::clipfile;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string out;
};

// Runs clptool with the given arguments (paths we made ourselves, quoted) and collects stdout + stderr;
// a run that blocks is ended after 20 seconds (status 124).
ToolRun Clptool(const std::string& args) {
    const std::string cmd = "timeout 20 '" CLPTOOL_PATH "' " + args + " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) run.out += buf;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class ClptoolTest : public ::testing::Test {
protected:
    void SetUp() override { dir = gwtest::FreshTempFolder("clptool"); }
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
    EXPECT_NE(info.out.find("{\"width\": 5, \"height\": 4, \"bits\": 24, \"key\": 16711935}"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("{\"image\": 1, \"x\": 2.25, \"y\": -1, \"z\": 3, \"commands\": [3, 1]}"),
              std::string::npos)
        << info.out;

    // Transparent PNG pixels became the key; an opaque pixel of the key colour was kept visible.
    cf::Clip clip;
    std::string why;
    ASSERT_TRUE(cf::ReadClipFile(first.string(), clip, why)) << why;
    const cf::Image& ball = clip.images[0];
    EXPECT_TRUE(cf::IsKey(ball, ball.pixel(0, 0)));
    EXPECT_TRUE(cf::IsKey(ball, ball.pixel(4, 3)));
    EXPECT_FALSE(cf::IsKey(ball, ball.pixel(2, 1)));
    EXPECT_EQ(ball.pixel(1, 1), (40u << 16) | (60u << 8) | 200u);
    EXPECT_EQ(clip.images[1].height, -1);

    ASSERT_EQ(Clptool("unpack " + Quote(first) + " " + Quote(unpacked)).status, 0);
    EXPECT_TRUE(fs::exists(unpacked / "image0.png"));
    EXPECT_TRUE(fs::exists(unpacked / "image1.png"));
    ASSERT_EQ(Clptool("pack " + Quote(unpacked) + " " + Quote(second)).status, 0);
    std::vector<std::uint8_t> a, b;
    ASSERT_TRUE(cf::ReadFileBytes(first.string(), a, why));
    ASSERT_TRUE(cf::ReadFileBytes(second.string(), b, why));
    EXPECT_EQ(a, b);
}

TEST_F(ClptoolTest, RefusesBadInputWithOneLine) {
    const fs::path bad = dir / "bad.clp";
    std::ofstream(bad, std::ios::binary) << std::string(40, '\x89');
    const ToolRun malformed = Clptool("info " + Quote(bad));
    EXPECT_EQ(malformed.status, 1);
    EXPECT_EQ(std::count(malformed.out.begin(), malformed.out.end(), '\n'), 1) << malformed.out;
    EXPECT_EQ(Clptool("unpack " + Quote(bad) + " " + Quote(dir / "x")).status, 1);
    EXPECT_EQ(Clptool("info " + Quote(dir / "missing.clp")).status, 1);

    // clip.json naming an image outside its folder, or a frame of a missing image.
    const fs::path src = dir / "src";
    fs::create_directories(src);
    std::ofstream(src / "clip.json") << R"({"images": [{"file": "../secret.png"}], "frames": []})";
    EXPECT_EQ(Clptool("pack " + Quote(src) + " " + Quote(dir / "o.clp")).status, 1);
    std::ofstream(src / "clip.json", std::ios::trunc) << R"({"images": [], "frames": [{"image": 0}]})";
    EXPECT_EQ(Clptool("pack " + Quote(src) + " " + Quote(dir / "o.clp")).status, 1);
    std::ofstream(src / "clip.json", std::ios::trunc) << R"({"rate": 1, "images": [)";
    EXPECT_EQ(Clptool("pack " + Quote(src) + " " + Quote(dir / "o.clp")).status, 1);
    // A frame placed where the game's reader refuses it is refused here too, and no file is left.
    fs::copy_file(fs::path(CLPTOOL_FIXTURE) / "dot.png", src / "dot.png");
    std::ofstream(src / "clip.json", std::ios::trunc)
        << R"({"images": [{"file": "dot.png"}], "frames": [{"image": 0, "x": 1e9}]})";
    const ToolRun farAway = Clptool("pack " + Quote(src) + " " + Quote(dir / "far.clp"));
    EXPECT_EQ(farAway.status, 1) << farAway.out;
    EXPECT_EQ(std::count(farAway.out.begin(), farAway.out.end(), '\n'), 1) << farAway.out;
    EXPECT_FALSE(fs::exists(dir / "far.clp"));

    for (const char* args : {"", "info", "info a b", "pack onlyone", "frobnicate x"})
        EXPECT_EQ(Clptool(args).status, 2) << args;
}

// The head of a PNG file (signature, header chunk, the start of a data chunk) announcing w x h pixels of
// 8-bit RGB: enough for a reader to learn the size, far too little to decode.
std::string PngHead(std::uint32_t w, std::uint32_t h) {
    auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT", std::string(16, '\0'));
}

// Packs whose images are not plain files inside the pack folder, or too many or too large for the game,
// are refused with one line, without blocking and before the images' pixels are read.
TEST_F(ClptoolTest, RefusesHostilePacksBeforeReadingTheirImages) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    fs::copy_file(fs::path(CLPTOOL_FIXTURE) / "dot.png", outside / "dot.png");
    struct Case {
        const char* name;
        std::string json;
        std::function<void(const fs::path&)> make;  // prepares the pack folder
        const char* says;                           // part of the one line
    };
    const std::string oneImage = R"({"images": [{"file": "img.png"}], "frames": [{"image": 0}]})";
    std::string tooMany = R"({"images": [)";
    for (int i = 0; i < 32769; ++i) tooMany += std::string(i ? "," : "") + R"({"file": "missing.png"})";
    tooMany += R"(], "frames": []})";
    const Case cases[] = {
        {"link to an image outside", oneImage,
         [&](const fs::path& p) { fs::create_symlink(outside / "dot.png", p / "img.png"); }, "outside"},
        {"link to a folder outside", R"({"images": [{"file": "sub/dot.png"}], "frames": [{"image": 0}]})",
         [&](const fs::path& p) { fs::create_directory_symlink(outside, p / "sub"); }, "outside"},
        {"FIFO as the image", oneImage,
         [](const fs::path& p) { ASSERT_EQ(::mkfifo((p / "img.png").c_str(), 0600), 0); },
         "not a regular file"},
        {"FIFO as clip.json", "",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo((p / "clip.json").c_str(), 0600), 0); },
         "not a regular file"},
        {"device as the image", oneImage,
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p / "img.png"); }, "outside"},
        {"32769 images", tooMany, [](const fs::path&) {}, "at most 32768 images"},
        {"image larger than the game reads", oneImage,
         [](const fs::path& p) { gwtest::WriteAll(p / "img.png", PngHead(16384, 16384)); }, "exceed"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path src = dir / ("pack" + std::to_string(n++));
        fs::create_directories(src);
        c.make(src);
        if (!c.json.empty()) gwtest::WriteAll(src / "clip.json", c.json);
        const ToolRun run = Clptool("pack " + Quote(src) + " " + Quote(src / "out.clp"));
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(src / "out.clp"));
    }
    // A link that stays inside the pack folder is fine.
    const fs::path inside = dir / "inside";
    fs::create_directories(inside / "art");
    fs::copy_file(fs::path(CLPTOOL_FIXTURE) / "dot.png", inside / "art" / "dot.png");
    fs::create_symlink("art/dot.png", inside / "img.png");
    gwtest::WriteAll(inside / "clip.json", oneImage);
    const ToolRun fine = Clptool("pack " + Quote(inside) + " " + Quote(dir / "inside.clp"));
    EXPECT_EQ(fine.status, 0) << fine.out;
}
