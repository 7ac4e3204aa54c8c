// clptool: prints, unpacks to PNG files plus clip.json, and packs back the clip files of the game's skins.
#include "Json.h"
#include "clipfile/ClipFile.h"
#include "fileread/FileRead.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace cf = gw::clipfile;
namespace fs = std::filesystem;
using gw::clptool::Json;
using gw::clptool::JsonNumber;
using gw::clptool::JsonString;

namespace {

// Converts between a clip file and an editable folder of PNG images with a clip.json, and can
// print a clip's contents as JSON. The main function picks the command by its name and argument
// count. Unpack writes the images first and their description last; Pack goes the other way,
// reading the description, then the images, then the frames that refer to them by index, and loads
// the packed result back before writing it. Helpers report failure by returning false with a
// reason in why, which the command passes to Refuse, so a bad file ends with one message and exit
// code 1, and bad arguments with 2.
constexpr int kBadFile = 1;
constexpr int kBadArguments = 2;
// Largest PNG side that pack accepts; keeps the RGBA buffer size far from overflow.
constexpr std::uint32_t kMaxSide = 16384;

// The usage line; on standard output when asked for with --help, else on standard error.
int Usage(std::FILE* to = stderr) {
    std::fprintf(to, "usage: clptool info FILE | clptool unpack FILE DIR | clptool pack DIR OUT\n");
    // The stream decides the exit code as well: help that was asked for is a success.
    return to == stdout ? 0 : kBadArguments;
}

int Refuse(const std::string& reason) {
    std::string line = reason;
    // File names and library messages may contain line breaks; turning them into spaces keeps each
    // refusal on one line. The exit code is returned so that callers can end with "return
    // Refuse(...)".
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "clptool: %s\n", line.c_str());
    return kBadFile;
}

std::string RateText(float rate) {
    if (!std::isfinite(rate)) return "null";
    char buf[32];
    // Nine significant digits are enough for a float to survive the trip through text: 0.1f prints
    // as 0.100000001 and packs to the same float. A rate that is not finite prints as null, which
    // Pack reads as 0.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(rate));
    return buf;
}

std::string CommandsText(const std::vector<std::int32_t>& commands) {
    std::string out = "[";
    for (std::size_t i = 0; i < commands.size(); ++i) out += (i ? ", " : "") + std::to_string(commands[i]);
    return out + "]";
}

// Info and Unpack share this text, so the frame list that is printed has the same form as the one
// Pack reads. An empty list closes on the same line as "[]".
std::string FramesText(const cf::Clip& clip) {
    std::string out = "[";
    for (std::size_t i = 0; i < clip.frames.size(); ++i) {
        const cf::Frame& f = clip.frames[i];
        out += std::string(i ? "," : "") + "\n    {\"image\": " + std::to_string(f.image) +
               ", \"x\": " + JsonNumber(f.x) + ", \"y\": " + JsonNumber(f.y) + ", \"z\": " + JsonNumber(f.z) +
               ", \"commands\": " + CommandsText(f.commands) + "}";
    }
    return out + (clip.frames.empty() ? "]" : "\n  ]");
}

int Info(const std::string& path) {
    cf::Clip clip;
    std::string why;
    if (!cf::ReadClipFile(path, clip, why)) return Refuse(path + ": " + why);
    // The text is built whole and printed at the end. The key appears here as stored, in the
    // image's own bit depth, whereas Unpack writes it as a 24-bit colour.
    std::string out = "{\n  \"rate\": " + RateText(clip.rate) + ",\n  \"images\": [";
    for (std::size_t i = 0; i < clip.images.size(); ++i) {
        const cf::Image& im = clip.images[i];
        out += std::string(i ? "," : "") + "\n    {\"width\": " + std::to_string(im.width) +
               ", \"height\": " + std::to_string(im.height) + ", \"bits\": " + std::to_string(im.bits()) +
               ", \"key\": " + std::to_string(im.key) + "}";
    }
    out +=
        std::string(clip.images.empty() ? "]" : "\n  ]") + ",\n  \"frames\": " + FramesText(clip) + "\n}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

// Pack falls back on this name when an entry has no "file", so it must stay the name that Unpack
// gives to the same index.
std::string ImageFileName(std::size_t i) { return "image" + std::to_string(i) + ".png"; }

bool WritePng(const fs::path& path, const cf::Image& im, std::string& why) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(im.width) * im.rows() * 4);
    for (std::uint32_t y = 0; y < im.rows(); ++y)
        for (int x = 0; x < im.width; ++x) {
            const std::uint32_t raw = im.pixel(x, static_cast<int>(y));
            const std::uint32_t rgb = cf::ToRgb24(im.bits(), raw);
            // Four bytes per pixel, rows one after another: in an image 10 wide, pixel (3, 2)
            // starts at byte (2 * 10 + 3) * 4 = 92.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * im.width + x) * 4];
            p[0] = static_cast<std::uint8_t>(rgb >> 16);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb);
            // The key is compared with the raw pixel, as both are in the image's own depth. Key
            // pixels become fully transparent, which ReadPng turns back into the key.
            p[3] = cf::IsKey(im, raw) ? 0 : 255;
        }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(im.width);
    png.height = im.rows();
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed without padding, as the buffer above
    // is laid out.
    if (!png_image_write_to_file(&png, path.string().c_str(), 0, rgba.data(), 0, nullptr)) {
        why = "cannot write " + path.string() + ": " + png.message;
        return false;
    }
    return true;
}

int Unpack(const std::string& path, const std::string& dir) {
    cf::Clip clip;
    std::string why;
    if (!cf::ReadClipFile(path, clip, why)) return Refuse(path + ": " + why);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The error code is tested rather than the return value, which is also false when the folder
    // already exists.
    if (ec) return Refuse("cannot create " + dir + ": " + ec.message());
    std::string json = "{\n  \"rate\": " + RateText(clip.rate) + ",\n  \"images\": [";
    for (std::size_t i = 0; i < clip.images.size(); ++i) {
        const cf::Image& im = clip.images[i];
        // A failure here stops the command and leaves the PNG files written so far in the folder.
        if (!WritePng(fs::path(dir) / ImageFileName(i), im, why)) return Refuse(why);
        // Packing writes 24-bit records, so the key is given as the 24-bit colour it becomes.
        json += std::string(i ? "," : "") + "\n    {\"file\": " + JsonString(ImageFileName(i)) +
                ", \"width\": " + std::to_string(im.width) + ", \"height\": " + std::to_string(im.height) +
                ", \"bits\": " + std::to_string(im.bits()) +
                ", \"key\": " + std::to_string(cf::ToRgb24(im.bits(), im.key)) + "}";
    }
    json +=
        std::string(clip.images.empty() ? "]" : "\n  ]") + ",\n  \"frames\": " + FramesText(clip) + "\n}\n";
    const std::vector<std::uint8_t> bytes(json.begin(), json.end());
    // Written last, so a new description appears only after the images it names have been written.
    if (!cf::WriteFileBytes((fs::path(dir) / "clip.json").string(), bytes, why)) return Refuse(why);
    return 0;
}

// Reads a number field that must be a whole value within [lo, hi].
bool WholeField(const Json& obj, const char* name, double lo, double hi, double fallback, double& out,
                std::string& why) {
    const Json* v = obj.find(name);
    // The fallback is not held against the range, so a caller can pass a value outside it to
    // recognise a missing field, as Pack does with -1 for a frame's image.
    if (!v || v->kind == Json::Kind::Null) {
        out = fallback;
        return true;
    }
    // With a range of 0 to 4, 3.0 passes while 2.5 and 5 are refused. An infinite number, which an
    // exponent that is too large produces, equals its own truncation but fails the range test.
    if (v->kind != Json::Kind::Number || v->number != std::trunc(v->number) || v->number < lo ||
        v->number > hi) {
        why = std::string("\"") + name + "\" must be a whole number from " + JsonNumber(lo) + " to " +
              JsonNumber(hi);
        return false;
    }
    out = v->number;
    return true;
}

bool RealField(const Json& obj, const char* name, double& out, std::string& why) {
    const Json* v = obj.find(name);
    // Missing and null both give 0, so a value that was written as null because it was not finite
    // comes back as 0.
    out = 0;
    if (!v || v->kind == Json::Kind::Null) return true;
    if (v->kind != Json::Kind::Number) {
        why = std::string("\"") + name + "\" must be a number";
        return false;
    }
    out = v->number;
    return true;
}

// An image file named in clip.json must stay inside the folder being packed.
bool SafeRelativeName(const std::string& name) {
    if (name.empty()) return false;
    const fs::path p(name);
    // The root name is tested separately because on Windows a path such as "C:x" has a drive
    // without being absolute.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // This compares whole components of the name without touching the disk: "sub/a.png" and
    // "..a.png" pass, while "sub/../a.png" is refused even though it would stay inside. Links are
    // left to InsidePackFolder.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// The file `name` of the pack folder with every link followed, when that lies inside the folder (also
// with its links followed): a link to an image or folder elsewhere is refused.
bool InsidePackFolder(const fs::path& folder, const std::string& name, fs::path& resolved, std::string& why) {
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    // The second lookup runs only if the first succeeded, as it would otherwise overwrite the
    // first error. Both paths must exist, so a missing image is reported here.
    if (!error) resolved = fs::canonical(folder / name, error);
    if (error) {
        why = "cannot read " + (folder / name).string() + ": " + error.message();
        return false;
    }
    // From /a/pack, /a/pack/x/i.png becomes x/i.png and is accepted, while /a/other/i.png becomes
    // ../other/i.png and is refused. The comparison is purely textual, which is why both sides had
    // to have their links followed first. An empty result means that no relative path exists, and
    // "." is the folder itself.
    const fs::path relative = resolved.lexically_relative(root);
    if (relative.empty() || relative == "." || *relative.begin() == "..") {
        why = (folder / name).string() + " leads outside " + folder.string();
        return false;
    }
    return true;
}

// Reads a PNG file as a 24-bit image. The file is read by the careful reader (a FIFO or device is
// refused without blocking) and its pixels are decoded only when they fit the `budget` of 24-bit image
// bytes left for the whole clip, which they then use up.
bool ReadPng(const fs::path& path, std::uint32_t key, std::int32_t heightSign, std::uint64_t& budget,
             cf::Image& out, std::string& why) {
    std::vector<std::uint8_t> file;
    if (!cf::ReadFileBytes(path.string(), file, why)) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Only the header is read at this point, so the size can be judged before any pixel memory is
    // allocated.
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        why = "cannot read " + path.string() + ": " + png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        // After a successful start libpng holds memory that must be released on each early return;
        // png_image_finish_read releases it itself, so the paths after it need no call.
        png_image_free(&png);
        why = path.string() + ": image sides must be 1 to " + std::to_string(kMaxSide) + " pixels";
        return false;
    }
    // Rows of 24-bit pixels are padded to four bytes: a width of 5 is 120 bits, (120 + 31) / 32 =
    // 4 words, thus 16 bytes a row and 48 for three rows. The 64-bit start keeps the product from
    // overflowing.
    const std::uint64_t bytes = (std::uint64_t{png.width} * 24 + 31) / 32 * 4 * png.height;
    if (bytes > budget) {
        png_image_free(&png);
        why = path.string() + ": the clip's images would exceed " +
              std::to_string(gw::fileread::kMaxDataFileSize) + " bytes, more than the game reads";
        return false;
    }
    budget -= bytes;
    // Must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it. It also makes
    // libpng deliver 8-bit RGBA whatever form the file has.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        why = "cannot decode " + path.string() + ": " + png.message;
        return false;
    }
    out = cf::Image::Make24(static_cast<std::int32_t>(png.width), static_cast<std::int32_t>(png.height),
                            key & 0xFFFFFF);
    // Only the sign of the height in clip.json is used; the size comes from the PNG itself, so an
    // edited image may change its dimensions.
    if (heightSign < 0) out.height = -out.height;
    for (std::uint32_t y = 0; y < png.height; ++y)
        for (std::uint32_t x = 0; x < png.width; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * png.width + x) * 4];
            std::uint32_t rgb =
                static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
            // A clip has no partial transparency, so alpha is cut at the middle: 127 becomes the
            // key and 128 stays opaque. With the key 0xFF00FF, an opaque pixel of that colour is
            // stored as 0xFF00FE.
            if (p[3] < 128)
                rgb = out.key;
            else if (rgb == out.key)
                rgb ^= 1;  // an opaque pixel of the key colour would vanish: nudge its blue
            out.setPixel(static_cast<int>(x), static_cast<int>(y), rgb);
        }
    return true;
}

int Pack(const std::string& dir, const std::string& outPath) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    const fs::path jsonPath = fs::path(dir) / "clip.json";
    if (!cf::ReadFileBytes(jsonPath.string(), bytes, why)) return Refuse(why);
    Json doc;
    if (!ParseJson(std::string(bytes.begin(), bytes.end()), doc, why))
        return Refuse(jsonPath.string() + ": " + why);
    if (doc.kind != Json::Kind::Object) return Refuse(jsonPath.string() + ": the document must be an object");

    cf::Clip clip;
    double rate = 0;
    if (!RealField(doc, "rate", rate, why)) return Refuse(jsonPath.string() + ": " + why);
    clip.rate = static_cast<float>(rate);

    const Json* images = doc.find("images");
    if (images && images->kind != Json::Kind::Array)
        return Refuse(jsonPath.string() + ": \"images\" must be an array");
    // Refused before any image is read.
    if (images &&
        images->items.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) + 1)
        return Refuse("a clip holds at most 32768 images");
    // One allowance for the whole clip: each ReadPng call takes its share, so many moderate images
    // are refused just as one huge image is.
    std::uint64_t budget = gw::fileread::kMaxDataFileSize;
    for (std::size_t i = 0; images && i < images->items.size(); ++i) {
        const Json& entry = images->items[i];
        const std::string where = jsonPath.string() + ": image " + std::to_string(i) + ": ";
        if (entry.kind != Json::Kind::Object) return Refuse(where + "must be an object");
        std::string file = ImageFileName(i);
        // Here null does not count as missing: a "file" that is present must be a string.
        if (const Json* f = entry.find("file")) {
            if (f->kind != Json::Kind::String || !SafeRelativeName(f->text))
                return Refuse(where + "\"file\" must be a name inside " + dir);
            file = f->text;
        }
        // Without a key the image gets 0, and without a height the sign is positive. The "width"
        // and "bits" that Unpack writes are not read back.
        double key = 0, height = 1;
        if (!WholeField(entry, "key", 0, 0xFFFFFF, 0, key, why)) return Refuse(where + why);
        if (!WholeField(entry, "height", std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), 1, height, why))
            return Refuse(where + why);
        cf::Image image;
        fs::path resolved;
        if (!InsidePackFolder(dir, file, resolved, why)) return Refuse(why);
        // The resolved path is opened rather than the name from clip.json, so the file read is the
        // one whose location was checked.
        if (!ReadPng(resolved, static_cast<std::uint32_t>(key), height < 0 ? -1 : 1, budget, image, why))
            return Refuse(why);
        clip.images.push_back(std::move(image));
    }

    const Json* frames = doc.find("frames");
    if (frames && frames->kind != Json::Kind::Array)
        return Refuse(jsonPath.string() + ": \"frames\" must be an array");
    for (std::size_t i = 0; frames && i < frames->items.size(); ++i) {
        const Json& entry = frames->items[i];
        const std::string where = jsonPath.string() + ": frame " + std::to_string(i) + ": ";
        if (entry.kind != Json::Kind::Object) return Refuse(where + "must be an object");
        cf::Frame frame;
        double image = 0;
        // An empty why is what tells a missing image from an invalid one below, so text left from
        // earlier calls must go.
        why.clear();
        // The images have to be complete by now, as their count sets the limit: three images allow
        // 0 to 2. With no images the upper limit is -1, so any index given is refused.
        if (!WholeField(entry, "image", 0, static_cast<double>(clip.images.size()) - 1, -1, image, why) ||
            image < 0)
            return Refuse(where + (why.empty() ? "\"image\" is missing" : why));
        frame.image = static_cast<int>(image);
        if (!RealField(entry, "x", frame.x, why) || !RealField(entry, "y", frame.y, why) ||
            !RealField(entry, "z", frame.z, why))
            return Refuse(where + why);
        if (const Json* cmds = entry.find("commands")) {
            if (cmds->kind != Json::Kind::Array || cmds->items.size() > 0xFFFF)
                return Refuse(where + "\"commands\" must be an array of at most 65535 words");
            for (const Json& c : cmds->items) {
                // Range and wholeness are checked before the cast, because converting a double
                // that does not fit an int32 is undefined.
                if (c.kind != Json::Kind::Number || c.number != std::trunc(c.number) ||
                    c.number < std::numeric_limits<std::int32_t>::min() ||
                    c.number > std::numeric_limits<std::int32_t>::max())
                    return Refuse(where + "command words must be whole 32-bit numbers");
                frame.commands.push_back(static_cast<std::int32_t>(c.number));
            }
        }
        clip.frames.push_back(std::move(frame));
    }
    // The limit is 32767 + 1, so the highest image index, 32767, still fits a signed 16-bit
    // number.
    if (clip.images.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) + 1)
        return Refuse("a clip holds at most 32768 images");
    // What the game's reader would refuse (a frame far outside any window, for one) is not written.
    const std::vector<std::uint8_t> packed = cf::WriteClip(clip);
    cf::Clip check;
    // The clip read back is used only for this test. Since the output is written afterwards, a
    // refused clip leaves an existing file at that path untouched.
    if (!cf::ReadClip(packed, check, why))
        return Refuse(jsonPath.string() + ": the packed clip would not load: " + why);
    if (!cf::WriteFileBytes(outPath, packed, why)) return Refuse(why);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "--help" && argc == 2) return Usage(stdout);
    // Exceptions from the library, such as running out of memory or a failed path conversion, end
    // as an ordinary refusal with exit code 1.
    try {
        // Each command needs its exact argument count; a known command with too few or too many
        // falls through to the usage line and exit code 2.
        if (command == "info" && argc == 3) return Info(argv[2]);
        if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3]);
        if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    } catch (const std::exception& e) {
        return Refuse(e.what());
    }
    return Usage();
}
