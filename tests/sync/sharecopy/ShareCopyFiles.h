#pragma once

// Files for the share copy's tests: a two-second movie made by ffmpeg once per test
// process, and what a folder holds, read without following links; and the size unit the
// tests count bytes in.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

namespace orvelo::test {

inline constexpr std::int64_t kMiB = 1024 * 1024;

// The movie's path; empty when ffmpeg could not make it.
const QString& twoSecondMovie();

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Every entry below `folder` by relative path: a file's content, "-> target" for a link,
// "folder" or "other" (a FIFO). Links are listed, never followed.
QMap<QString, QByteArray> entriesBelow(const QString& folder);

}  // namespace orvelo::test
