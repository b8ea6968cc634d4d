#pragma once

// What the Settings window's "Backup" page reads and drives: the settings, the link, the
// clock and drift, the mirror and the media work, the settings the project carries, the
// navigation inside Settings, the local outputs that matching the peer's output settings
// looks at, and the operator's answers to a folder choice and to a confirmation. The
// application passes its own; a test its own.

#include "sync/SyncEngine.h"
#include "sync/parity/OutputParity.h"

#include <QDir>
#include <QList>
#include <QString>

#include <functional>

namespace orvelo {

class AppSettings;
class ConfirmationPresenter;
class FileChooser;
class ProjectSettingsSync;
class SettingsNavigation;
class SettingsRegistry;
class SyncClock;
class SyncDrift;
class SyncMedia;
class SyncMirror;

struct BackupPageServices {
    AppSettings& settings;
    SyncEngine& engine;
    SyncMedia& media;
    SyncMirror& mirror;
    SyncClock& clock;
    SyncDrift& drift;
    // The settings the project carries, and which of them the Backup keeps local.
    ProjectSettingsSync& projectSettings;
    const SettingsRegistry& registry;
    SettingsNavigation& navigation;
    // Matching this machine's output settings to the peer's: where it looks for a local
    // output of the peer's kind, and what it writes through.
    OutputParity::ApplyServices parity;
    // Asks for a show folder: the one on the backup machine, or this machine's own.
    FileChooser& folderChooser;
    // Asks before a step that destroys something.
    ConfirmationPresenter& confirmations;
    // The machine's usable interfaces, read each time the page appears.
    std::function<QList<SyncEngine::Interface>()> interfaces = SyncEngine::availableInterfaces;
    // This user's home folder: a backup folder inside it is this machine's own.
    QString home = QDir::homePath();
};

}  // namespace orvelo
