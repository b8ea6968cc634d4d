/*
 * Holds tables of texts against the verdict expected from the two rules for names and paths sent
 * by a peer.
 */
#include "sync/media/PeerPathRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

struct Case {
    QString text;
    bool accepted;
};

TEST(PeerPathRules, ABareFileNameIsOneHarmlessComponent) {
    // Only the exact names "." and ".." are special, so "..a.mov" passes. Control characters are
    // refused beyond ASCII too: 0x7f is DEL and 0x85 a C1 control.
    const Case cases[] = {
        {"a.mov", true},
        {"Clip 1 (final).mov", true},
        {"..a.mov", true},
        {"été.mov", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"/etc/passwd", false},
        {"a/b", false},
        {"a/", false},
        {QString("a") + QChar(0) + "b", false},
        {"a\nb.mov", false},
        {"a\tb.mov", false},
        {QString("a") + QChar(0x7f), false},
        {QString("a") + QChar(0x85), false},
    };
    for (const Case& c : cases) EXPECT_EQ(media::isBareFileName(c.text), c.accepted) << c.text.toStdString();
}

TEST(PeerPathRules, ASafeRelativePathStaysBelowItsFolder) {
    // Each part between slashes must be a proper name: "Clips/" and "Clips//a.mov" contain an
    // empty one, and "./a.mov" is refused although it would stay below the folder.
    const Case cases[] = {
        {"a.mov", true},
        {"Clips/a.mov", true},
        {"Act 1/Clips/a.mov", true},
        {"", false},
        {"/Clips/a.mov", false},
        {"Clips/", false},
        {"Clips//a.mov", false},
        {"./a.mov", false},
        {"Clips/./a.mov", false},
        {"../../etc", false},
        {"Clips/../../a.mov", false},
        {"..", false},
        {"Clips/a\n.mov", false},
        {QString("Clips/") + QChar(0) + "/a.mov", false},
    };
    for (const Case& c : cases) EXPECT_EQ(media::isSafeRelativePath(c.text), c.accepted) << c.text.toStdString();
}

}  // namespace
}  // namespace orvelo
