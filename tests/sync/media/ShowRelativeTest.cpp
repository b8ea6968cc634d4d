/*
 * Checks media::showRelative against a table of show folders and paths. Only the last component of
 * the show folder is looked for in the path, so the two machines may mount the show in different
 * places.
 */
#include "sync/media/ShowRelative.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(ShowRelative, ThePartAfterTheLastFolderOfTheShowsNameElseTheFileName) {
    struct Case {
        const char* remoteShowFolder;
        const char* path;
        std::optional<QString> expected;
    };
    // With ShowA twice in the path the later one counts: "a.mov", not "old/ShowA/a.mov". An empty
    // show folder gives no value at all, not the file name.
    const Case cases[] = {
        {"/Volumes/Share/ShowA", "/Users/op1/ShowA/Clips/a.mov", "Clips/a.mov"},
        {"/Volumes/Share/ShowA", "/Users/op1/Desktop/b.mov", "b.mov"},
        {"/Volumes/Share/ShowA", "/Media/ShowA/old/ShowA/a.mov", "a.mov"},
        // No case folding: only the file name.
        {"/Volumes/Share/ShowA", "/Media/showa/a.mov", "a.mov"},
        {"/Volumes/Share/ShowA/", "/Users/op1/ShowA/Clips/a.mov", "Clips/a.mov"},
        // The folder's name must be a whole component.
        {"/Volumes/Share/ShowA", "/Users/op1/MyShowA/a.mov", "a.mov"},
        {"/mnt/share/Gala", "/home/op1/Gala/Act 1/Intro/a.mov", "Act 1/Intro/a.mov"},
        {"", "/Users/op1/ShowA/Clips/a.mov", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media::showRelative(c.path, c.remoteShowFolder), c.expected) << c.remoteShowFolder << " " << c.path;
}

}  // namespace
}  // namespace orvelo
