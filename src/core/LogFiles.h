#pragma once

// The files of the log capture: its folder, only the user's, and files made afresh beside
// earlier ones, never over them.

#include <QDateTime>
#include <QString>

namespace orvelo {

// Creates the folder (mode 0700) and any missing folders above it; true when it exists as a
// folder afterwards. `error` gets the system's reason.
bool makeLogsFolder(const QString& folder, QString* error);

// folder/prefix_yyyyMMdd_HHmmss.log at that local time.
QString stampedLogFile(const QString& folder, const QString& prefix, const QDateTime& time);

// Creates `stamped` for writing, mode 0600, or, while that name is taken, the same name with
// " 2", " 3" … before ".log". A symbolic link counts as taken and is never followed. Returns
// the descriptor (close-on-exec, appending) and puts the name made in `created`; -1 with errno
// set when no file could be made.
int createLogFile(const QString& stamped, QString* created);

}  // namespace orvelo
