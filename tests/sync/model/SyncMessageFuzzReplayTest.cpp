#include "SyncMessageFuzzInput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The fuzz target's seeds and every input it once failed on, replayed in the ordinary build.
TEST(SyncMessageFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    const QDir data(QStringLiteral(ORVELO_SYNC_MESSAGE_DATA_DIR));
    int replayed = 0;
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("reproducers")}) {
        const QDir dir(data.filePath(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name == u"README") continue;
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            SCOPED_TRACE(name.toStdString());
            exerciseSyncMessageInput(
                {reinterpret_cast<const std::byte*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no seeds found in " << data.path().toStdString();
}

}  // namespace
