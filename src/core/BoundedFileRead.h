#pragma once

// Reading the whole of a file that could be anything the operator's folders hold: only a
// regular file (or a link to one) is read, and only up to a bound, so that a device, a FIFO,
// a folder or a file larger than any real one can neither hold the reader waiting nor fill
// its memory.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orvelo {

struct BoundedFileReadProblem {
    enum class Kind { none, unreadable, notRegularFile, tooLarge };
    Kind kind = Kind::none;
    // "not a regular file", "larger than 8 MiB", or the system's reason.
    QString text;
    // For a file that is not regular, what it is: "a folder", "a FIFO", "a device", "a socket".
    QString what;
    // For an unreadable one, the errno: ENOENT for a missing file or a dangling link.
    int error = 0;
};

// The whole of the file at `path`, of at most `maxBytes`. Opening never waits for a FIFO's
// writer; a file that is not regular is refused by what it is and one larger than the bound
// by its size, both before anything is read, and one that grows past the bound meanwhile
// once it has. Read a mebibyte at a time, calling `answered` after the open and after each
// read the file answers, so that a caller can tell a drive that stopped answering from a
// slow one.
std::optional<QByteArray> readBoundedRegularFile(const QString& path, qint64 maxBytes, BoundedFileReadProblem& problem,
                                                 const std::function<void()>& answered = {});

}  // namespace orvelo
