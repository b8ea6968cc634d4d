/*
 * Feeds each seed file's bytes to the exercise, with the file's name traced so that a failure
 * tells which seed caused it.
 */
#include "FuzzCorpusReplay.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orvelo::test {

void replayFuzzCorpus(const QString& seedFolder, const std::function<void(std::span<const std::byte>)>& exercise) {
    const QDir data(seedFolder);
    int replayed = 0;
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("reproducers")}) {
        const QDir dir(data.filePath(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name.endsWith(QStringLiteral(".py")) || name == u"README") continue;
            QFile file(dir.filePath(name));
            // A seed that cannot be opened ends the whole replay, not just its own turn.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            SCOPED_TRACE(name.toStdString());
            exercise({reinterpret_cast<const std::byte*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
            ++replayed;
        }
    }
    // Without this, a wrong or empty folder would pass having tested nothing.
    EXPECT_GT(replayed, 0) << "no seeds found in " << data.path().toStdString();
}

}  // namespace orvelo::test
