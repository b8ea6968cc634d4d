#pragma once

// Reading the last minutes of the system journal about this program and the output drivers,
// through the journal tool with explicit matches only: never the whole journal, never another
// user's programs. What the tool prints goes into the snapshot file as it comes, never held
// whole in memory.

#include <QString>
#include <QStringList>

namespace orvelo {

// The tool's two queries. Both are quiet: a query that matches nothing prints nothing, so an
// empty answer can be told apart from lines.
struct JournalQueries {
    // This program's own lines: its command name or its syslog identifier, from this user only.
    QStringList ownLines;
    // The kernel's lines that name the AJA or DeckLink drivers.
    QStringList driverLines;
};

JournalQueries journalSnapshotQueries(int minutes);

// What one run of the tool put into the file.
struct JournalRun {
    qint64 bytes = 0;
    // The tool printed more than the bound; what came after it was not written, and the tool
    // was ended.
    bool cut = false;
};

// Where a run writes: an open file and its path, which error texts name.
struct JournalOutput {
    int descriptor;
    QString path;
};

// Runs the tool once with the arguments, its standard output and standard error into one pipe,
// and writes what it prints into the file as it comes, whatever its exit status, at most
// `maxBytes`. False when the tool could not be started or the file not written, with the
// reason and the path concerned in `error`.
bool runJournalTool(const QString& tool, const QStringList& arguments, const JournalOutput& output, qint64 maxBytes,
                    JournalRun& run, QString* error);

}  // namespace orvelo
