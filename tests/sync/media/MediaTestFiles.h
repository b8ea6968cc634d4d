#pragma once

// Real files for the media tests: bytes that differ from place to place, so that a piece
// read from the wrong offset shows, and manifest entries made from files as the Primary makes
// them.

#include "sync/model/SyncMessage.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvelo::test {

// `size` bytes whose value depends on the position (and the seed), not repeating every 256.
QByteArray patternBytes(qint64 size, int seed = 0);
// Writes the file, making its folders.
void writeMediaFile(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readMediaFile(const QString& path);
void makeSymlink(const QString& target, const QString& link);
void makeFifo(const QString& path);

// The Primary's entry for the file at `path`: its name, size, time and fingerprint.
SyncMessage::MediaManifest::MediaFile manifestEntry(const QString& uuid, const QString& path);

// Runs `work` on its own thread and says whether it came back within a few seconds; when it
// did not, `release` is called to free it (the test has failed by then).
bool returnsInTime(const std::function<void()>& work, const std::function<void()>& release);

}  // namespace orvelo::test
