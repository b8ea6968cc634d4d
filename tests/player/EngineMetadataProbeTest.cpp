#include "player/EngineMetadataProbe.h"

#include "model/PlaylistItem.h"

#include "TestMedia.h"
#include "VideoPlayerTestSupport.h"

#include <gtest/gtest.h>
#include <QUrl>

namespace orvelo {
namespace {

TEST(EngineMetadataProbe, PlaylistRowsReadTheirClipThroughTheEngine) {
    installEngineMetadataProbe();
    const QUrl clip = QUrl::fromLocalFile(QString::fromStdString(test::playerTestClip(2)));
    const PlaylistItem first(clip);
    const PlaylistItem second(clip);
    const QString empty = QString::fromStdString(engine::test::writeScratchFile("probe-empty.mov", ""));
    const PlaylistItem damaged{QUrl::fromLocalFile(empty)};
    setMetadataProbe({});

    EXPECT_EQ(first.fileInfo.width, 160);
    EXPECT_EQ(first.fileInfo.height, 90);
    EXPECT_DOUBLE_EQ(first.fileInfo.frameRate, 25.0);
    EXPECT_EQ(first.fileInfo.totalFrames, 50);
    EXPECT_TRUE(first.fileInfo.hasAudio);
    // Every reading carries a token of its own.
    EXPECT_FALSE(first.fileInfoVersion.isEmpty());
    EXPECT_NE(first.fileInfoVersion, second.fileInfoVersion);
    // What the engine found wrong with a file comes along; a good file has nothing to say.
    EXPECT_TRUE(first.fileInfo.problem.isEmpty());
    EXPECT_EQ(damaged.fileInfo.problem,
              QStringLiteral("\u201cprobe-empty.mov\u201d is not a media file ORVELO can read; it may be damaged or "
                             "incomplete."));
}

}  // namespace
}  // namespace orvelo
