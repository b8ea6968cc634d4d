// Which paths play as synthetic clips: stills, live page keys, audio-only files.

#include <gtest/gtest.h>

#include "engine/media/MediaProbe.h"

namespace orvelo::engine {
namespace {

// Each row states the answer of all three checks, so a path accepted by one must also be turned
// down by the other two. The test creates no files: the answers have to come from the text of the
// path.
TEST(SyntheticClipPaths, ExtensionDecidesTheKind) {
    struct Case {
        const char* path;
        bool still;
        bool live;
        bool audio;
    };
    // Beyond letter case, the rows pin where the extension is read: poster.png.mov counts as mov,
    // the dot in show.png/clip belongs to a directory, and /media/png has no dot at all. A plain
    // search for png in the path would call all three stills.
    const Case cases[] = {
        {"/stills/a.jpg", true, false, false},
        {"/stills/a.JPEG", true, false, false},
        {"/stills/a.png", true, false, false},
        {"/stills/a.tif", true, false, false},
        {"/stills/a.Tiff", true, false, false},
        {"/stills/a.heic", true, false, false},
        {"/stills/a.HEIF", true, false, false},
        {"/stills/a.webp", true, false, false},
        {"/stills/a.bmp", true, false, false},
        {"/stills/a.gif", true, false, false},
        {"/stills/a.jp2", true, false, false},
        {"/stills/a.psd", true, false, false},
        {"row-7F3A.orveloweb", false, true, false},
        {"/web/Row.OrveloWeb", false, true, false},
        {"/audio/bed.wav", false, false, true},
        {"/media/clip.mov", false, false, false},
        {"/media/poster.png.mov", false, false, false},
        {"/media/show.png/clip", false, false, false},
        {"/media/png", false, false, false},
        {"/media/orveloweb", false, false, false},
        {"/media/a.svg", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isStillImagePath(c.path), c.still) << c.path;
        EXPECT_EQ(isLiveSynthKey(c.path), c.live) << c.path;
        EXPECT_EQ(isAudioFilePath(c.path), c.audio) << c.path;
    }
}

}  // namespace
}  // namespace orvelo::engine
