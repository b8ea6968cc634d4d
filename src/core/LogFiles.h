#pragma once

// The files of the log capture: its folder, only the user's, and files made afresh beside
// earlier ones, never over them.

#include <QDateTime>
#include <QString>

namespace orvelo {

// Creates the folder and any missing folders above it, and makes the folder mode 0700 whether
// it was there or not; true when it is a folder afterwards. A symbolic link in its place is
// refused, never followed. `error` gets the reason.
bool makeLogsFolder(const QString& folder, QString* error);

// folder/prefix_yyyyMMdd_HHmmss.log at that local time.
QString stampedLogFile(const QString& folder, const QString& prefix, const QDateTime& time);

// Creates `stamped` for writing, mode 0600, or, while that name is taken, the same name with
// " 2", " 3" … before ".log". A symbolic link counts as taken and is never followed. Returns
// the descriptor (close-on-exec, appending) and puts the name made in `created`; -1 with errno
// set when no file could be made.
int createLogFile(const QString& stamped, QString* created);

}  // namespace orvelo
