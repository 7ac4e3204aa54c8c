// Checks the data folder that artgen writes at build time, read back through the program's own clip reader.
#include "Art.h"
#include "Image.h"
#include "rules/SkinMetrics.h"
#include "clipfile/ClipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace skin = gw::rules::skin;
using gw::clipfile::Clip;

constexpr std::uint32_t kBackground =
    0xC0C0FF;  // the window colour 0xFFC0C0 (0x00BBGGRR) as a 24-bit pixel value

// The game's names, spelt as the program spells them ("\" becomes "/" on POSIX systems).
std::string dataPath(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return std::string(GW_ART_DATA_DIR) + "/" + name;
}

Clip load(const std::string& name) {
    Clip clip;
    std::string reason;
    EXPECT_TRUE(gw::clipfile::ReadClipFile(dataPath(name), clip, reason)) << name << ": " << reason;
    return clip;
}

const gw::clipfile::Image& frameImage(const Clip& clip, std::size_t frame) {
    return clip.images.at(static_cast<std::size_t>(clip.frames.at(frame).image));
}

bool opaque(const gw::clipfile::Image& image, int x, int y) {
    return !gw::clipfile::IsKey(image, image.pixel(x, y));
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(gw::clipfile::ReadFileBytes(path, bytes, reason)) << path << ": " << reason;
    return {bytes.begin(), bytes.end()};
}

std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t u16(const std::vector<unsigned char>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

TEST(ArtFiles, EveryClipTheGameNamesLoadsWithWellFormedFrames) {
    const std::vector<std::string> names = {
        "SKINS\\1.clp",      "SKINS\\2.clp",      "SKINS\\3.clp",      "SKINS\\4.clp",
        "SKINS\\h1.clp",     "SKINS\\h2.clp",     "SKINS\\h3.clp",     "SKINS\\v1.clp",
        "SKINS\\v2.clp",     "SKINS\\v3.clp",     "SKINS\\hHole1.clp", "SKINS\\hHole2.clp",
        "SKINS\\hHole3.clp", "SKINS\\vHole1.clp", "SKINS\\vHole2.clp", "SKINS\\vHole3.clp",
        "SKINS\\hBar.clp",   "SKINS\\vBar.clp",   "CLP\\btclose.clp",  "CLP\\btdown.clp",
        "CLP\\bthelp.clp",   "CLP\\btNew.clp",    "CLP\\btLevels.clp", "CLP\\btMore.clp",
        "CLP\\btExit.clp",   "CLP\\def_btn.clp",  "CLP\\edit.clp",     "CLP\\def_edit.clp",
        "CLP\\cmb1.clp",     "CLP\\cmb2.clp",     "CLP\\def_cbox.clp", "CLP\\ExitPic.clp",
        "CLP\\NewLevel.clp", "CLP\\Logo1.clp",    "CLP\\Logo2.clp",    "CLP\\Logo3.clp"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Clip clip = load(name);
        ASSERT_FALSE(clip.frames.empty());
        EXPECT_EQ(clip.FrameRate(), 0);  // every face and sprite holds still unless the game moves it
        for (const auto& frame : clip.frames) {
            ASSERT_GE(frame.image, 0);
            ASSERT_LT(static_cast<std::size_t>(frame.image), clip.images.size());
            const auto& image = clip.images[static_cast<std::size_t>(frame.image)];
            EXPECT_EQ(image.bits(), 24);
            EXPECT_GT(image.width, 0);
            EXPECT_GT(image.rows(), 0u);
            EXPECT_NE(image.key, kBackground) << "the key colour must not be the background";
            EXPECT_EQ(frame.x, 0);
            EXPECT_EQ(frame.y, 0);
        }
        // All frames of one clip are the same size, so faces swap without a jump.
        for (std::size_t f = 1; f < clip.frames.size(); ++f) {
            EXPECT_EQ(frameImage(clip, f).width, frameImage(clip, 0).width);
            EXPECT_EQ(frameImage(clip, f).rows(), frameImage(clip, 0).rows());
        }
    }
}

TEST(ArtSkins, BarsHaveTheLengthsTheLayoutsNeedAndAreSolid) {
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const struct {
            std::string name;
            skin::Size size;
        } bars[] = {{"SKINS\\v" + std::to_string(k) + ".clp", {10, 480 / k}},
                    {"SKINS\\h" + std::to_string(k) + ".clp", {780 / k, 10}}};
        for (const auto& bar : bars) {
            const Clip clip = load(bar.name);
            ASSERT_EQ(clip.frames.size(), 1u);
            const auto& image = frameImage(clip, 0);
            EXPECT_EQ(image.width, bar.size.width);
            EXPECT_EQ(static_cast<int>(image.rows()), bar.size.height);
            for (int y = 0; y < static_cast<int>(image.rows()); ++y)
                for (int x = 0; x < image.width; ++x)
                    ASSERT_TRUE(opaque(image, x, y)) << bar.name << " " << x << "," << y;
        }
    }
}

TEST(ArtSkins, HolesCoverTheirBarsWithABackgroundGap) {
    for (int k = 1; k <= 3; ++k) {
        for (bool vertical : {true, false}) {
            const std::string name =
                std::string("SKINS\\") + (vertical ? "vHole" : "hHole") + std::to_string(k) + ".clp";
            SCOPED_TRACE(name);
            const Clip clip = load(name);
            ASSERT_EQ(clip.frames.size(), 1u);
            const auto& image = frameImage(clip, 0);
            const int length = skin::kHoleLengths[k - 1];
            const int w = image.width, h = static_cast<int>(image.rows());
            EXPECT_EQ(vertical ? w : h, 14);
            EXPECT_EQ(vertical ? h : w, length);
            // The game centres the hole on its bar; every pixel over the bar must be drawn, so no part of
            // the bar shows through the opening.
            const int margin = (14 - skin::kBarThickness) / 2;
            for (int along = 0; along < length; ++along) {
                for (int across = margin; across < margin + skin::kBarThickness; ++across) {
                    const int x = vertical ? across : along, y = vertical ? along : across;
                    ASSERT_TRUE(opaque(image, x, y)) << x << "," << y;
                }
            }
            // The middle of the opening is exactly the window background.
            EXPECT_EQ(image.pixel(w / 2, h / 2), kBackground);
            // The jambs differ from the background at both ends.
            EXPECT_NE(image.pixel(vertical ? w / 2 : 1, vertical ? 1 : h / 2), kBackground);
            EXPECT_NE(image.pixel(vertical ? w / 2 : w - 2, vertical ? h - 2 : h / 2), kBackground);
            // Holes fit the shortest bar of their orientation that the layouts use.
            EXPECT_LE(length, vertical ? 480 / 3 : 780 / 2);
        }
    }
}

// Hue in degrees of a mean colour.
double hue(double r, double g, double b) {
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 1e-9) return 0;
    double h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

TEST(ArtSkins, AtomsAreRoundTwentyPixelSpritesThatDifferInHueAndLightness) {
    std::vector<double> lightness, hues;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const Clip clip = load("SKINS\\" + std::to_string(k) + ".clp");
        ASSERT_EQ(clip.frames.size(), 1u);
        EXPECT_EQ(clip.FrameRate(), 0);
        const auto& image = frameImage(clip, 0);
        ASSERT_EQ(image.width, 20);
        ASSERT_EQ(image.rows(), 20u);
        EXPECT_FALSE(opaque(image, 0, 0));  // round: the corners are not drawn
        EXPECT_FALSE(opaque(image, 19, 19));
        EXPECT_TRUE(opaque(image, 10, 10));
        double r = 0, g = 0, b = 0;
        int count = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (!opaque(image, x, y)) continue;
                const std::uint32_t p = image.pixel(x, y);
                r += (p >> 16) & 0xFF;
                g += (p >> 8) & 0xFF;
                b += p & 0xFF;
                ++count;
            }
        }
        lightness.push_back((0.3 * r + 0.59 * g + 0.11 * b) / count);
        hues.push_back(hue(r, g, b));
    }
    for (std::size_t a = 0; a < hues.size(); ++a) {
        for (std::size_t b = a + 1; b < hues.size(); ++b) {
            const double d = std::abs(hues[a] - hues[b]);
            EXPECT_GT(std::min(d, 360 - d), 30.0) << "atoms " << a + 1 << " and " << b + 1;
        }
    }
    // Players who cannot tell the hues apart still see four different lightnesses.
    for (std::size_t a = 0; a < lightness.size(); ++a)
        for (std::size_t b = a + 1; b < lightness.size(); ++b)
            EXPECT_GT(std::abs(lightness[a] - lightness[b]), 12.0) << "atoms " << a + 1 << " and " << b + 1;
}

TEST(ArtSkins, FrameBarsSpanTheGameWindowBorder) {
    const auto& top = load("SKINS\\hBar.clp");
    const auto& side = load("SKINS\\vBar.clp");
    // Top and bottom bars run the whole 794-pixel client width, 10 high above and below the playfield;
    // the side bars, placed at x = -3 and 787, run the 480 pixels between them.
    EXPECT_GE(frameImage(top, 0).width, 794);
    EXPECT_EQ(frameImage(top, 0).rows(), 10u);
    EXPECT_EQ(frameImage(side, 0).width, 10);
    EXPECT_EQ(frameImage(side, 0).rows(), 480u);
}

struct Face {
    int width;
    int height;
};

Face stripFace(const std::string& name, std::size_t frames) {
    const Clip clip = load(name);
    EXPECT_EQ(clip.frames.size(), frames) << name;
    if (clip.frames.empty()) return {0, 0};
    // Hover and pressed faces must look different from the normal face.
    for (std::size_t f = 1; f < clip.frames.size(); ++f)
        EXPECT_NE(frameImage(clip, f).pixels, frameImage(clip, 0).pixels) << name << " frame " << f;
    return {frameImage(clip, 0).width, static_cast<int>(frameImage(clip, 0).rows())};
}

TEST(ArtControls, GameButtonsAreThreeFaceStripsThatFitTheGameWindow) {
    constexpr int W = 794, H = 594;
    // Bottom row: New at x = 5, the others 5 pixels apart, all before the "Time:" label at x = 614 and
    // below the bottom frame bar (y 490 to 500), 10 pixels above the bottom edge.
    int x = 5;
    for (const char* name : {"CLP\\btNew.clp", "CLP\\btLevels.clp", "CLP\\btMore.clp", "CLP\\btExit.clp"}) {
        const Face face = stripFace(name, 3);
        EXPECT_GE(H - face.height - 10, 500) << name;
        x += face.width + 5;
    }
    EXPECT_LE(x - 5, W - 100 - 80) << "the bottom row runs into the Time: label";
    // Top row: close, minimise and help from the right edge, 2 pixels apart, within the drag strip.
    int left = W;
    for (const char* name : {"CLP\\btclose.clp", "CLP\\btdown.clp", "CLP\\bthelp.clp"}) {
        const Face face = stripFace(name, 3);
        EXPECT_LE(face.height, 16) << name;
        left -= face.width + 2;
    }
    EXPECT_GT(left, W / 2);
}

TEST(ArtControls, DialogFacesFitTheDialogsThatUseThem) {
    const Face button = stripFace("CLP\\def_btn.clp", 3);
    // Confirmations (294 × 194 client): yes at W/2 - w - 30, no at W/2 + 30, both on the bottom edge,
    // under the picture that starts at y = 5.
    EXPECT_GE(294 / 2 - button.width - 30, 0);
    EXPECT_LE(294 / 2 + 30 + button.width, 294);
    for (const char* name : {"CLP\\ExitPic.clp", "CLP\\NewLevel.clp"}) {
        const Clip picture = load(name);
        ASSERT_EQ(picture.frames.size(), 1u);
        EXPECT_LE(frameImage(picture, 0).width, 294) << name;
        EXPECT_LE(5 + static_cast<int>(frameImage(picture, 0).rows()), 194 - button.height) << name;
    }
    // Levels window (254 × 394 client): Ok and Publish 10 pixels either side of the centre.
    EXPECT_GE(254 / 2 - button.width - 10, 0);
    EXPECT_LE(254 / 2 + 10 + button.width, 254);
    // Level boxes stand every 25 pixels; normal face then hover face (which is also the pressed face).
    for (const char* name : {"CLP\\cmb1.clp", "CLP\\cmb2.clp"})
        EXPECT_LE(stripFace(name, 2).height, 25) << name;
    // The single-clip check box: two states of three faces each.
    EXPECT_LE(stripFace("CLP\\def_cbox.clp", 6).height, 25);
    // The name field of the result window (394 × 244 client) and its fallback.
    for (const char* name : {"CLP\\edit.clp", "CLP\\def_edit.clp"}) {
        const Face edit = stripFace(name, 3);
        EXPECT_LE(edit.width, 394 - 40) << name;
        EXPECT_GE(edit.height, 30) << name;  // room for the 28-pixel caption
    }
}

TEST(ArtPictures, IntroLogoPiecesFitTheIntroWindow) {
    const Clip top = load("CLP\\Logo1.clp"), bottom = load("CLP\\Logo2.clp"), middle = load("CLP\\Logo3.clp");
    for (const Clip* clip : {&top, &bottom, &middle}) {
        ASSERT_EQ(clip->frames.size(), 1u);
        EXPECT_LE(frameImage(*clip, 0).width, 400);
    }
    // The intro (400 × 400) slides logo 1 up in steps of 10 from its bottom on the middle line while a
    // further step stays at or below the top, and logo 2 down likewise; logo 3 is centred in the gap.
    constexpr int H = 400;
    const int h1 = static_cast<int>(frameImage(top, 0).rows()),
              h2 = static_cast<int>(frameImage(bottom, 0).rows());
    int y1 = H / 2 - h1, y2 = H / 2;
    while (y1 - 10 >= 0) y1 -= 10;
    while (y2 + 10 + h2 <= H) y2 += 10;
    EXPECT_LE(static_cast<int>(frameImage(middle, 0).rows()) + 8, y2 - (y1 + h1))
        << "logo 3 overlaps the others";
}

TEST(ArtSound, ClickIsAShortSoftSixteenBitPcmMonoWave) {
    const std::vector<unsigned char> b = readBytes(dataPath("WAV\\over.wav"));
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1u);  // PCM
    EXPECT_EQ(u16(b, 22), 1u);  // mono
    const std::uint32_t rate = u32(b, 24);
    EXPECT_EQ(u32(b, 28), rate * 2);
    EXPECT_EQ(u16(b, 32), 2u);
    EXPECT_EQ(u16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const std::uint32_t bytes = u32(b, 40);
    ASSERT_EQ(bytes, b.size() - 44);
    const std::size_t count = bytes / 2;
    const double ms = 1000.0 * static_cast<double>(count) / rate;
    EXPECT_GE(ms, 10.0);
    EXPECT_LE(ms, 120.0);
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(u16(b, 44 + 2 * i)))));
    EXPECT_GT(peak, 32767 / 20) << "audible";
    EXPECT_LT(peak, 32767 * 3 / 4) << "soft, never clipping";
    // Starts and ends at rest, so the click has no pop of its own at either edge.
    EXPECT_LT(std::abs(static_cast<std::int16_t>(u16(b, 44))), 32767 / 50);
    EXPECT_LT(std::abs(static_cast<std::int16_t>(u16(b, b.size() - 2))), 32767 / 50);
}

TEST(ArtIcons, IconFilesHaveTheirFormatsAndSizes) {
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const auto bmp = readBytes(dataPath("icons/gatewarden-" + std::to_string(size) + ".bmp"));
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(u32(bmp, 2), bmp.size());
        EXPECT_EQ(u32(bmp, 18), static_cast<std::uint32_t>(size));
        EXPECT_EQ(u32(bmp, 22), static_cast<std::uint32_t>(size));
        EXPECT_TRUE(u16(bmp, 28) == 24 || u16(bmp, 28) == 32);
        EXPECT_EQ(u32(bmp, 10) + static_cast<std::uint32_t>(size * size * u16(bmp, 28) / 8), bmp.size());
        // The bitmap reader of the program accepts it too.
        gw::clipfile::BitmapFile parsed;
        std::string reason;
        EXPECT_TRUE(gw::clipfile::ReadBitmapFile({bmp.data(), bmp.size()}, parsed, reason)) << reason;
    }
    const auto ico = readBytes(dataPath("icons/gatewarden.ico"));
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u);
    ASSERT_EQ(u16(ico, 4), 2u);
    std::set<int> sizes;
    for (int i = 0; i < 2; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        sizes.insert(ico[entry]);
        EXPECT_LE(static_cast<std::size_t>(u32(ico, entry + 12)) + u32(ico, entry + 8), ico.size());
        EXPECT_EQ(u32(ico, u32(ico, entry + 12)), 40u);  // each image is a device-independent bitmap
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
    // The desktop's icon theme sizes and the browser page's, each drawn at its own size.
    for (const auto& [size, name] : std::vector<std::pair<int, std::string>>{{16, "16"},
                                                                             {32, "32"},
                                                                             {48, "48"},
                                                                             {64, "64"},
                                                                             {128, "128"},
                                                                             {192, "192"},
                                                                             {256, "256"},
                                                                             {512, "512"},
                                                                             {512, "maskable-512"}}) {
        SCOPED_TRACE(name);
        const auto png = readBytes(dataPath("icons/gatewarden-" + name + ".png"));
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        const auto bigEndian = [&png](std::size_t at) {
            return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                   std::uint32_t{png[at + 2]} << 8 | png[at + 3];
        };
        EXPECT_EQ(bigEndian(16), static_cast<std::uint32_t>(size));  // IHDR width and height
        EXPECT_EQ(bigEndian(20), static_cast<std::uint32_t>(size));
    }
}

// Flattening: anti-aliased fringes must be blended onto the colour the sprite will sit on.
TEST(ArtFlatten, PartialCoverageBlendsOntoTheUnderlayAndEmptyPixelsBecomeKey) {
    using namespace gw::artgen;
    Canvas canvas(4, 1);
    cairo_t* cr = canvas.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const Rgb white = rgb(255, 255, 255);
    const double coverage[4] = {1.0, 0.5, 0.02, 0.0};
    for (int x = 0; x < 4; ++x) {
        setColour(cr, white, coverage[x]);
        cairo_rectangle(cr, x, 0, 1, 1);
        cairo_fill(cr);
    }
    const Rgb under = rgb(0, 0, 0x80);
    const Image image = canvas.flatten(plain(under), kKey);
    EXPECT_EQ(image.at(0, 0), white);
    const Rgb half = image.at(1, 0);  // white at half coverage over dark blue
    EXPECT_NEAR(red(half), 128, 2);
    EXPECT_NEAR(green(half), 128, 2);
    EXPECT_NEAR(blue(half), 192, 2);
    EXPECT_EQ(image.at(2, 0), kKey) << "a barely touched pixel is left out, not drawn as a tint";
    EXPECT_EQ(image.at(3, 0), kKey);
}

TEST(ArtFlatten, APaintedPixelNeverComesOutAsTheKeyColour) {
    using namespace gw::artgen;
    Canvas canvas(1, 1);
    setColour(canvas.cr(), kKey);
    cairo_paint(canvas.cr());
    const Image image = canvas.flatten(plain(kBackground), kKey);
    EXPECT_TRUE(image.opaque(0, 0));
    EXPECT_NEAR(green(image.at(0, 0)), green(kKey), 1);
}

}  // namespace
