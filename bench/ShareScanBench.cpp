// The Primary's looks at the Backup's shared show folder over a show of a few hundred clips:
// the presence sweep, which reads only sizes every few seconds, and the share scan, which
// fingerprints every destination when the manifest or the folder changed.

#include "sync/media/MediaFingerprint.h"
#include "sync/media/ShareScan.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace orvelo;

constexpr int kScannedClips = 300;
constexpr qint64 kScannedClipBytes = 256 * 1024;

// Clips on the "Primary" and the same files in the "share", with the manifest describing them.
struct Show {
    QTemporaryDir folder;
    QString share = folder.filePath(QStringLiteral("Share/ShowA"));
    SyncMessage::MediaManifest manifest;
    QHash<QString, QString> localPaths;

    Show() {
        const QByteArray bytes(kScannedClipBytes, 'x');
        for (int index = 0; index < kScannedClips; ++index) {
            const QString relative = QStringLiteral("Act%1/clip%2.mov").arg(index / 50).arg(index);
            for (const QString& place :
                 {folder.filePath(QStringLiteral("Work/ShowA/") + relative), QDir(share).filePath(relative)}) {
                QDir().mkpath(QFileInfo(place).absolutePath());
                QFile file(place);
                if (!file.open(QIODevice::WriteOnly)) return;
                file.write(QByteArray::number(index) + bytes);
            }
            const QString source = folder.filePath(QStringLiteral("Work/ShowA/") + relative);
            const qint64 size = QFileInfo(source).size();
            const QString uuid = QStringLiteral("CLIP-%1").arg(index);
            manifest.files.push_back({uuid, QFileInfo(source).fileName(), size, 0,
                                      media::fingerprint(source, size, 0).value_or(QString()), source, relative});
            localPaths.insert(uuid, source);
        }
    }
};

Show& show() {
    static Show made;
    return made;
}

void BM_PresenceSweep(benchmark::State& state) {
    const auto sizeMatches = [](const QString& destination, qint64 size, const QString&) {
        const QFileInfo info(destination);
        return info.isFile() && info.size() == size;
    };
    for (auto _ : state) {
        const media::ShareCheck check =
            media::checkShare(show().manifest, show().share, show().localPaths, sizeMatches);
        if (check.found != kScannedClips) state.SkipWithError("the sweep missed files that are there");
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(BM_PresenceSweep)->Unit(benchmark::kMillisecond);

void BM_ShareScan(benchmark::State& state) {
    for (auto _ : state) {
        const media::ShareCheck check =
            media::checkShare(show().manifest, show().share, show().localPaths, media::matches);
        if (check.found != kScannedClips) state.SkipWithError("the scan missed files that are there");
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(BM_ShareScan)->Unit(benchmark::kMillisecond);

}  // namespace
