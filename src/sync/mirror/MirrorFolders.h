#pragma once

// Where the Backup keeps what it mirrors of the Primary's project: one folder per project
// (the mirror root, which also holds "mirror-map.json") and the mirror copy of the document
// in it. Every name taken from the pushed project passes through the safe name first, so a
// name never leads out of the folders the mirror owns.

#include <QString>

#include <optional>

namespace orvelo {

class AppSettings;

// The folders the mirror's places depend on, read once by the caller.
struct MirrorFolderPlaces {
    QString localShowFolder;   // the Backup's local show folder; empty when none is set
    QString appSupportFolder;  // the "ORVELO" folder of the user's application data
    qint64 instance = 1;       // SyncSandbox::instance()
};

// The project name as a single folder or file name: "/" and ":" become "-", and so does every
// control character; a name that is then empty, "." or ".." becomes "Project".
QString safeProjectName(const QString& name);

// The Backup's local show folder: the show folder setting for the first copy on a machine; a
// second copy uses the Primary's remote show folder as the shared settings file holds it now,
// since the Primary may choose it at any time ("" when not stored).
QString backupLocalShowFolder(const AppSettings& settings, qint64 instance);

// <show folder>/.orvelo/<safe name> with a local show folder, else
// <application data>/Mirror/<safe name> ("Mirror-N" for instance N of 2 or more).
QString mirrorRoot(const QString& projectName, const MirrorFolderPlaces& places);

// The mirror copy's place, "<safe name> (Mirror).orvelo" in the root; touches no file.
QString mirrorCopyPath(const QString& root, const QString& projectName);

// The mirror copy's place, after deleting the legacy copies "mirror.zkproj" and
// "<name> (Mirror).zkproj" of the root (failures ignored; a legacy name that would lie
// outside the root is left alone). Nothing when the place, its links resolved, lies outside
// the root.
std::optional<QString> mirrorProjectPath(const QString& root, const QString& projectName);

}  // namespace orvelo
