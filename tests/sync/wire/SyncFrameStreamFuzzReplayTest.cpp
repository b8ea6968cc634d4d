#include "fuzz/SyncFrameStreamFuzzInput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The frame-stream fuzz target's seeds and every input it once failed on, replayed in the
// ordinary build.
TEST(SyncFrameStreamFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    const QDir data(QStringLiteral(ORVELO_SYNC_FRAMES_DATA_DIR));
    int replayed = 0;
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("reproducers")}) {
        const QDir dir(data.filePath(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name.endsWith(QStringLiteral(".py")) || name == u"README") {
                continue;
            }
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            SCOPED_TRACE(name.toStdString());
            exerciseSyncFrameStream(
                {reinterpret_cast<const std::byte*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no seeds found in " << data.path().toStdString();
}

}  // namespace
