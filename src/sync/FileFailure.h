#pragma once

// How the link's file writers report a failed system call.

#include <QString>

#include <cerrno>

namespace orvelo {

// Sets `error` (when given) to the system's reason for `code` and the path, as "No space left
// on device (/path/name)"; false, for the caller to return.
inline bool fileFailed(QString* error, const QString& path, int code = errno) {
    if (error) *error = QStringLiteral("%1 (%2)").arg(qt_error_string(code), path);
    return false;
}

}  // namespace orvelo
