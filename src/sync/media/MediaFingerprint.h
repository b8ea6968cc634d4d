#pragma once

// What makes two media files the same file for the Primary and its Backup: the size and a
// content fingerprint read from at most the first and last 4 MiB, so its cost does not grow
// with the length of a movie. The modification time travels in the fingerprint's text but
// never decides a match.

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvelo::media {

// Files up to twice this size are hashed whole; larger ones by their first and last piece.
inline constexpr qint64 kFingerprintPieceBytes = 4 * 1024 * 1024;

// Nanoseconds since 1970-01-01 00:00 UTC, truncated toward zero; a time beyond what 64 bits
// hold is saturated (it only travels as information, a match never depends on it).
qint64 modificationTimeNs(const QDateTime& time);

// "<64 lower-case hex digits of SHA-256>:<mtimeNs in decimal>" of the regular file at `path`,
// hashed as its first piece, its last piece when `size` (the caller's size) is above two
// pieces, then `size` as 8 big-endian bytes. Nothing when the file cannot be opened, is not a
// regular file (a FIFO or device is never opened for a blocking read), or the first read
// fails. Blocking; any thread.
std::optional<QString> fingerprint(const QString& path, qint64 size, qint64 mtimeNs);

// The hash part: the first non-empty piece of the text split at ":" ("" when there is none).
QString contentPart(const QString& fp);

// The regular file at `path` has exactly `size` bytes and the content part of its fingerprint
// equals that of `fp`. Blocking; any thread.
bool matches(const QString& path, qint64 size, const QString& fp);

}  // namespace orvelo::media
