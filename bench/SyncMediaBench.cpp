// The Backup's media work from the page cache: the fingerprint of one long movie, which reads
// its first and last 4 MiB whatever its length, and the manifest pass that re-checks every
// clip of a show every 20 s while the link is up.

#include "sync/media/MediaFingerprint.h"
#include "sync/media/MediaResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace orvelo;

constexpr qint64 kMovieBytes = 64 * 1024 * 1024;
constexpr qint64 kClipBytes = 3 * 1024 * 1024;
constexpr int kClips = 300;
// Of the clips: those in the mirror root, then those in the show folder; the rest are nowhere.
constexpr int kInMirrorRoot = 200;
constexpr int kInShowFolder = 80;

void writeFile(const QString& path, qint64 size, int seed) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        for (qsizetype index = 0; index < block.size(); ++index)
            block[index] = char((index * 31 + seed + written) & 0xff);
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
}

// Read once, so that the timed reads come from the page cache.
void warm(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        while (!file.read(1024 * 1024).isEmpty()) {
        }
}

void BM_FingerprintOfALongMovie(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("movie.mov");
    writeFile(path, kMovieBytes, 1);
    warm(path);
    for (auto _ : state) benchmark::DoNotOptimize(media::fingerprint(path, kMovieBytes, 0));
    state.SetBytesProcessed(state.iterations() * 2 * media::kFingerprintPieceBytes);
}
BENCHMARK(BM_FingerprintOfALongMovie)->Unit(benchmark::kMillisecond);

// A show of 300 clips of 3 MiB: most in the mirror root, some in the show folder, the rest
// missing. The map of an earlier pass is given, as in every pass after the first.
void BM_ManifestPass(benchmark::State& state) {
    QTemporaryDir dir;
    const media::ResolutionPlaces places{dir.filePath("mirror"), dir.filePath("show"), dir.filePath("home"), 1};
    SyncMessage::MediaManifest manifest{QStringLiteral("Gala"), {}};
    for (int index = 0; index < kClips; ++index) {
        const QString name = QStringLiteral("clip-%1.mov").arg(index);
        const QString path = index < kInMirrorRoot                   ? places.mirrorRoot + '/' + name
                             : index < kInMirrorRoot + kInShowFolder ? places.localShowFolder + "/Clips/" + name
                                                                     : dir.filePath("nowhere/") + name;
        writeFile(path, kClipBytes, index);
        warm(path);
        SyncMessage::MediaManifest::MediaFile file;
        file.uuid = QStringLiteral("clip-%1").arg(index);
        file.fileName = name;
        file.size = kClipBytes;
        file.fp = media::fingerprint(path, kClipBytes, 0).value_or(QString());
        file.originalPath = "/Users/op1/Gala/Clips/" + name;
        file.showRel = "Clips/" + name;
        manifest.files.push_back(file);
    }
    const media::MirrorMap map = media::resolveManifest(manifest, places, {}).map;
    for (auto _ : state) benchmark::DoNotOptimize(media::resolveManifest(manifest, places, map));
    state.SetBytesProcessed(state.iterations() * (kInMirrorRoot + kInShowFolder) * kClipBytes);
    state.SetItemsProcessed(state.iterations() * kClips);
}
BENCHMARK(BM_ManifestPass)->Unit(benchmark::kMillisecond);

}  // namespace
