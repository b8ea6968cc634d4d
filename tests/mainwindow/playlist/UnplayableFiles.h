#pragma once

// Files the engine cannot play, written for real into the test's scratch folder beside the
// good clips ffmpeg makes: an empty file, random bytes under a movie's name, a movie cut
// short inside its header, movies whose headers claim pictures larger than any decoder
// holds, a link to a device whose data never ends, and stills that are empty, random bytes
// or, by their header, above the engine's pixel limit or the decoder's.

#include "OversizedMedia.h"
#include "TestMedia.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace orvelo::test {

struct UnplayableFile {
    const char* name;  // the case, for the test's trace
    std::string path;
    const char* reasonPart;  // what the probe's reason says about it
};

inline std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = char(generator() & 0xFF);
    return bytes;
}

inline std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A good movie whose header comes first, so that its first bytes are all header.
inline std::string headerFirstMovie() {
    return engine::test::testMediaPath(
        {"header-first-2s.mp4",
         {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2", "-c:v", "libx264", "-preset", "veryfast",
          "-pix_fmt", "yuv420p", "-movflags", "+faststart"}});
}

// A link under a movie's name to /dev/zero, made once in the scratch folder.
inline std::string linkToADevice() {
    const std::filesystem::path link = std::filesystem::path(engine::test::scratchFolder()) / "zero.mov";
    std::error_code error;
    if (!std::filesystem::is_symlink(link, error)) std::filesystem::create_symlink("/dev/zero", link, error);
    return link.string();
}

inline std::vector<UnplayableFile> unplayableFiles() {
    using engine::test::writeScratchFile;
    constexpr const char* kNotMedia = "is not a media file ORVELO can read; it may be damaged or incomplete.";
    constexpr const char* kTooLarge =
        "is too large to play: its pictures are 100000 \u00d7 100000 pixels, and ORVELO decodes pictures of up to "
        "about 16000 \u00d7 16000. Transcode it";
    return {
        {"an empty file", writeScratchFile("empty.mov", ""), kNotMedia},
        {"random bytes named .mov", writeScratchFile("noise.mov", randomBytes(20000, 1)), kNotMedia},
        {"random bytes named .mp4", writeScratchFile("noise.mp4", randomBytes(20000, 2)), kNotMedia},
        {"a header cut short", writeScratchFile("cut-header.mp4", fileBytes(headerFirstMovie()).substr(0, 600)),
         kNotMedia},
        {"a y4m movie whose header claims 100000 \u00d7 100000", engine::test::y4mClaiming(100000, 100000), kTooLarge},
        {"an AVI movie whose headers claim 100000 \u00d7 100000", engine::test::aviClaiming(100000, 100000), kTooLarge},
        {"a link to /dev/zero", linkToADevice(),
         "is not a media file but a device, whose data never ends. Add the media file itself in its place."},
        {"an empty still", writeScratchFile("empty.png", ""), "is empty; it holds no picture."},
        {"random bytes named .jpg", writeScratchFile("noise.jpg", randomBytes(20000, 3)),
         "is not a picture ORVELO can read; it may be damaged, incomplete or of an unsupported kind."},
        {"a still above the pixel limit", engine::test::testMediaPath(engine::test::media::pngAbovePixelLimit()),
         "is too large: 16000 \u00d7 16000 pixels, the limit is 200 megapixels. Scale it down"},
        {"a still whose header claims more than the decoder holds", engine::test::pngClaiming(30000, 30000),
         "is too large: 30000 \u00d7 30000 pixels, the limit is 200 megapixels. Scale it down"},
    };
}

}  // namespace orvelo::test
