/*
 * Writes and reads real files for the mirror's tests, builds sample clips and documents, and swaps
 * HOME for a temporary folder. filesBelow turns a folder into a map that a test can compare as a
 * whole.
 */
#include "MirrorTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvelo::test {

// Missing parent folders are made and an existing file is replaced. A failed ASSERT leaves this
// function only, so the calling test runs on with its failure recorded.
void writeTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a test that must tell the two apart has to check
// for existence as well.
QByteArray readTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    // The System filter is needed for links whose target is missing, which would otherwise not be
    // listed.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // A link is entered with the word "link" instead of its target's content, so replacing a
        // file by a link to equal bytes still shows.
        files.insert(QDir(folder).relativeFilePath(path), QFileInfo(path).isSymLink() ? "link" : readTestFile(path));
    }
    return files;
}

// Each call makes a new id, so two clips of the same name are still different rows. The path need
// not exist.
ProjectClip testClip(const QString& filename) {
    ProjectClip clip;
    clip.id = QUuid::createUuid();
    clip.filename = filename;
    clip.displayName = filename;
    clip.filePath = QStringLiteral("/Users/op1/Show/") + filename;
    clip.fileInfo.width = 1920;
    clip.fileInfo.height = 1080;
    clip.fileInfo.frameRate = 25;
    return clip;
}

QByteArray testProjectDocument(const QString& name) {
    ProjectFile document;
    document.name = name;
    document.clips = {testClip(QStringLiteral("a.mov"))};
    return document.encode(nullptr).value_or(QByteArray());
}

// The old value is saved before the body replaces it, as the members are set up first.
TemporaryHome::TemporaryHome() : savedHome_(qgetenv("HOME")) { qputenv("HOME", home_.path().toUtf8()); }

// HOME is put back before the temporary folder is removed, because members are destroyed after
// this body.
TemporaryHome::~TemporaryHome() { qputenv("HOME", savedHome_); }

}  // namespace orvelo::test
