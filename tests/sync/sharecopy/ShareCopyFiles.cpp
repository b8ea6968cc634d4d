/*
 * Supplies the copy tests with a real movie made by ffmpeg, whole-file reads and writes, and a
 * listing of a folder tree that can be compared as one value.
 */
#include "ShareCopyFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace orvelo::test {

const QString& twoSecondMovie() {
    // Both statics last until the process exits, so ffmpeg runs once and the folder outlives every
    // use of the path. A failed run is remembered too, as an empty path.
    static QTemporaryDir folder;
    static const QString movie = [] {
        const QString path = folder.filePath(QStringLiteral("movie.mov"));
        const int exitCode = QProcess::execute(
            QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc=d=2:s=320x240", "-c:v", "prores_ks", path});
        return exitCode == 0 ? path : QString();
    }();
    return movie;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The write is buffered, so a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QMap<QString, QByteArray> entriesBelow(const QString& folder) {
    QMap<QString, QByteArray> entries;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString name = root.relativeFilePath(entry.filePath());
        // Asked first because isDir() and isFile() follow links: a link to a folder would
        // otherwise be listed as "folder".
        if (entry.isSymLink())
            entries[name] = "-> " + QFile::encodeName(entry.symLinkTarget());
        else if (entry.isDir())
            entries[name] = "folder";
        else if (entry.isFile())
            entries[name] = readFile(entry.filePath());
        else
            entries[name] = "other";
    }
    return entries;
}

}  // namespace orvelo::test
