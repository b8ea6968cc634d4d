/*
 * Puts real files, links and FIFOs on disk for the media tests and describes files as manifest
 * entries.
 */
#include "MediaTestFiles.h"

#include "sync/media/MediaFingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace orvelo::test {

QByteArray patternBytes(qint64 size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The shifted terms keep the pattern from repeating: with seed 0, offset 0 holds 0, offset 256
    // holds 7 and offset 65536 holds 3.
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char((index * 131 + (index >> 8) * 7 + (index >> 16) * 3 + seed * 17) & 0xff);
    return bytes;
}

void writeMediaFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readMediaFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The target is stored as given: it may be missing, and a relative one counts from the link's own
// folder.
void makeSymlink(const QString& target, const QString& link) {
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

void makeFifo(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

SyncMessage::MediaManifest::MediaFile manifestEntry(const QString& uuid, const QString& path) {
    const QFileInfo info(path);
    SyncMessage::MediaManifest::MediaFile file;
    file.uuid = uuid;
    file.fileName = info.fileName();
    file.size = info.size();
    file.mtimeNs = media::modificationTimeNs(info.lastModified());
    // Size and time must be set first, as the fingerprint is built from them; a file without one
    // gets an empty text.
    file.fp = media::fingerprint(path, file.size, file.mtimeNs).value_or(QString());
    file.originalPath = path;
    return file;
}

bool returnsInTime(const std::function<void()>& work, const std::function<void()>& release) {
    // Forcing a thread matters, since a deferred task would not start during the wait.
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    // The future's destructor waits for the thread, so stuck work has to be freed before
    // returning.
    release();
    done.wait();
    return false;
}

}  // namespace orvelo::test
