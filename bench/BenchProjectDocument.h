#pragma once

// A project document of many clip rows for the open benchmarks, each row with the
// information a save stored, so that opening it lists every row at once.

#include "model/ProjectFile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

namespace orvelo::bench {

struct BenchProjectRows {
    int count = 0;
    std::function<QString(int)> filePath;
    std::function<QString(int)> displayName;
    ProjectFileInfo fileInfo;
};

// Writes the show `name` with `rows` into `folder` as `fileName`; returns its path.
inline QString writeBenchProject(const QTemporaryDir& folder, const QString& name, const QString& fileName,
                                 const BenchProjectRows& rows) {
    ProjectFile file;
    file.name = name;
    for (int index = 0; index < rows.count; ++index) {
        ProjectClip clip;
        clip.id = QUuid::createUuid();
        clip.filePath = rows.filePath(index);
        clip.filename = clip.filePath.section('/', -1);
        clip.displayName = rows.displayName(index);
        clip.fileInfo = rows.fileInfo;
        file.clips.append(clip);
    }
    const QString document = folder.filePath(fileName);
    QFile out(document);
    if (out.open(QIODevice::WriteOnly)) out.write(*file.encode(nullptr));
    return document;
}

}  // namespace orvelo::bench
