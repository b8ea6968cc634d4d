#pragma once

// Reading the last minutes of the system journal about this program and the output drivers,
// through the journal tool with explicit matches only: never the whole journal, never another
// user's programs.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvelo {

// The tool's runs, in order: this program's own lines (its command name or its syslog
// identifier, from this user only), then the kernel's lines that name the AJA or DeckLink
// drivers.
std::vector<QStringList> journalSnapshotRuns(int minutes);

// Runs the tool once per argument list, its standard output and standard error into one
// pipe read to its end, and appends what it printed to `output` whatever its exit status.
// False when the tool could not be started, with the reason and the path in `error`.
bool runJournalTool(const QString& tool, const std::vector<QStringList>& runs, QByteArray& output, QString* error);

}  // namespace orvelo
