#pragma once

// Small file helpers for the mirror's tests: real files in temporary folders, and a home
// folder of the test's own for as long as the object lives.

#include "model/ProjectFile.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace orvelo::test {

void writeTestFile(const QString& path, const QByteArray& bytes);
QByteArray readTestFile(const QString& path);
// Every file below the folder (links not followed) with its content, by relative path.
QMap<QString, QByteArray> filesBelow(const QString& folder);

ProjectClip testClip(const QString& filename);
// A small document that encodes and decodes: the bytes a mirror writes.
QByteArray testProjectDocument(const QString& name);

// Points HOME (and so QDir::homePath()) at a temporary folder of its own.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    QString path() const { return home_.path(); }

private:
    QByteArray savedHome_;
    QTemporaryDir home_;
};

}  // namespace orvelo::test
