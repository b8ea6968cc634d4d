/*
 * Checks how a path under another user's home is moved to the same place under this user's home,
 * and which paths give no result.
 */
#include "sync/media/HomeSubstitution.h"

#include "MirrorTestFiles.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(HomeSubstitution, MovesThePrimarysHomeFolderUnderThisOne) {
    test::TemporaryHome home;
    const QString h = home.path();
    struct Case {
        const char* path;
        std::optional<QString> expected;
    };
    // The first two parts are cut off and the rest is put below this home, so /Users/Shared counts
    // as a user's folder too. The match is case-sensitive and needs an absolute path.
    const Case cases[] = {
        {"/Users/op1/Movies/x.mov", h + "/Movies/x.mov"},
        {"/home/op1/Shows/show.orvelo", h + "/Shows/show.orvelo"},
        {"/Users/Shared/a.mov", h + "/a.mov"},
        // Only three pieces: no part after the user's name.
        {"/Users/op1", std::nullopt},
        {"/users/op1/a.mov", std::nullopt},
        {"/Volumes/Share/a.mov", std::nullopt},
        {"Users/op1/a/b.mov", std::nullopt},
        {"", std::nullopt},
        // A result that climbs out of this home is no place in it.
        {"/Users/op1/../../etc/passwd", std::nullopt},
        {"/home/op1/..", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(homeSubstituted(QString::fromUtf8(c.path)), c.expected) << c.path;
}

TEST(HomeSubstitution, GivesNothingWhenTheOtherHomeIsThisOne) {
    // HOME is set by hand to a fixed value and put back at the end; EXPECT does not leave the test
    // early, so that last line is reached.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/Users/op1");
    EXPECT_EQ(homeSubstituted("/Users/op1/Shows/a.orvelo"), std::nullopt);
    EXPECT_EQ(homeSubstituted("/Users/op2/Shows/a.orvelo"), QString("/Users/op1/Shows/a.orvelo"));
    qputenv("HOME", savedHome);
}

}  // namespace
}  // namespace orvelo
