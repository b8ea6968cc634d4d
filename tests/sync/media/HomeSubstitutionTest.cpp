/*
 * Checks the mapping of a path in another user's home folder to the same place under this user's
 * home. A table covers a home passed in, with an empty optional expected wherever no mapping
 * applies; a second test leaves the home out and sets HOME instead.
 */
#include "sync/media/HomeSubstitution.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(HomeSubstitution, MovesThePrimarysHomeFolderUnderTheGivenOne) {
    struct Case {
        const char* path;
        const char* home;
        std::optional<QString> expected;
    };
    // The first two pieces are replaced by the given home and the rest is kept:
    // /Users/op1/Movies/x.mov becomes /Users/op2/Movies/x.mov. Shared counts as a user name here,
    // and the match on Users is case-sensitive.
    const Case cases[] = {
        {"/Users/op1/Movies/x.mov", "/Users/op2", "/Users/op2/Movies/x.mov"},
        {"/Users/Shared/a.mov", "/Users/op2", "/Users/op2/a.mov"},
        {"/home/op1/x", "/home/op2", "/home/op2/x"},
        {"/home/op1/Shows/show.orvelo", "/srv/homes/op2", "/srv/homes/op2/Shows/show.orvelo"},
        // Only three pieces: no part after the user's name.
        {"/Users/op1", "/Users/op2", std::nullopt},
        {"/users/op1/a.mov", "/Users/op2", std::nullopt},
        {"/Volumes/Share/a.mov", "/Users/op2", std::nullopt},
        {"Users/op1/a/b.mov", "/Users/op2", std::nullopt},
        {"", "/Users/op2", std::nullopt},
        // The other home is this one.
        {"/Users/op2/a.mov", "/Users/op2", std::nullopt},
        // A result that climbs out of this home is no place in it.
        {"/Users/op1/../../etc/passwd", "/Users/op2", std::nullopt},
        {"/home/op1/..", "/home/op2", std::nullopt},
        {"/home/op1/x", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(homeSubstituted(QString::fromUtf8(c.path), QString::fromUtf8(c.home)), c.expected) << c.path;
}

TEST(HomeSubstitution, WithoutAHomeGivenUsesThisUsersHome) {
    const QByteArray savedHome = qgetenv("HOME");
    // A fixed value makes the results independent of who runs the test. The checks below are
    // EXPECTs, which carry on after a failure, so the restoring line is still reached.
    qputenv("HOME", "/Users/op1");
    EXPECT_EQ(homeSubstituted("/Users/op1/Shows/a.orvelo"), std::nullopt);
    EXPECT_EQ(homeSubstituted("/Users/op2/Shows/a.orvelo"), QString("/Users/op1/Shows/a.orvelo"));
    qputenv("HOME", savedHome);
}

}  // namespace
}  // namespace orvelo
