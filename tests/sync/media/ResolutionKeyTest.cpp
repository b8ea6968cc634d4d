/*
 * Pins down the exact text that media::resolutionKey hashes: three header lines, then a line per
 * manifest file in uuid order. The fixture keeps one manifest, and keyOf varies the map, the
 * present set and the show folder around it. The expected keys are built by hand with sha256, so a
 * changed format fails here even if keys still tell inputs apart.
 */
#include "sync/media/ResolutionKey.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using MediaFile = SyncMessage::MediaManifest::MediaFile;

MediaFile fileOf(const char* uuid, qint64 size, const char* fp) {
    MediaFile file;
    file.uuid = uuid;
    file.fileName = "a.mov";
    file.size = size;
    file.fp = fp;
    return file;
}

QByteArray sha256(const QByteArray& text) { return QCryptographicHash::hash(text, QCryptographicHash::Sha256); }

class ResolutionKey : public ::testing::Test {
protected:
    QByteArray keyOf(const media::MirrorMap& map, const QSet<QString>& present,
                     const QString& showFolder = "/srv/show") const {
        return media::resolutionKey(manifest, "/home/op2/Mirror/Gala", map, present, showFolder);
    }
    // Listed out of uuid order (u2, u1, u3), so a key that followed the manifest's order would not
    // match the sorted text.
    SyncMessage::MediaManifest manifest{"Gala",
                                        {fileOf("u2", 20, "bb:2"), fileOf("u1", 10, "aa:1"), fileOf("u3", 30, "cc:3")}};
};

TEST_F(ResolutionKey, HashesTheHeaderAndTheSortedLines) {
    const QByteArray key = keyOf({{"u1", "a.mov"}, {"u3", "/srv/show/c.mov"}}, {"u1", "u3"});
    EXPECT_EQ(key.size(), 32);
    // u2 is neither mapped nor present, so its line ends in "-|0". Lines are joined, not ended, by
    // a newline: the last has none.
    EXPECT_EQ(key, sha256("Gala\n/home/op2/Mirror/Gala\n/srv/show\n"
                          "u1|10|aa:1|a.mov|1\n"
                          "u2|20|bb:2|-|0\n"
                          "u3|30|cc:3|/srv/show/c.mov|1"));
    // The manifest's order does not count.
    std::swap(manifest.files[0], manifest.files[2]);
    EXPECT_EQ(keyOf({{"u1", "a.mov"}, {"u3", "/srv/show/c.mov"}}, {"u1", "u3"}), key);
}

TEST_F(ResolutionKey, AnEmptyManifestHashesTheThreeHeaderLines) {
    manifest.files.clear();
    EXPECT_EQ(keyOf({{"u1", "a.mov"}}, {"u1"}), sha256("Gala\n/home/op2/Mirror/Gala\n/srv/show\n"));
    // An empty show folder keeps its header line, hence the two newlines at the end.
    EXPECT_EQ(keyOf({}, {}, ""), sha256("Gala\n/home/op2/Mirror/Gala\n\n"));
}

TEST_F(ResolutionKey, ChangesWithWhatWasFoundAndWhere) {
    const QByteArray key = keyOf({{"u1", "a.mov"}}, {"u1"});
    EXPECT_EQ(keyOf({{"u1", "a.mov"}}, {"u1"}), key);
    // This call and the four after it each alter one input of the base key.
    EXPECT_NE(keyOf({{"u1", "a.mov"}}, {"u1", "u2"}), key);
    EXPECT_NE(keyOf({{"u1", "a.mov"}}, {}), key);
    EXPECT_NE(keyOf({{"u1", "Clips/a.mov"}}, {"u1"}), key);
    EXPECT_NE(keyOf({{"u1", "a.mov"}, {"u2", "b.mov"}}, {"u1"}), key);
    EXPECT_NE(keyOf({{"u1", "a.mov"}}, {"u1"}, "/srv/other"), key);
    // A map entry of a clip not in the manifest changes nothing.
    EXPECT_EQ(keyOf({{"u1", "a.mov"}, {"gone", "x.mov"}}, {"u1"}), key);
}

}  // namespace
}  // namespace orvelo
