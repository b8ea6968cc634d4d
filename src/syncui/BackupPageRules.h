#pragma once

// The Backup page's decisions, apart from its widgets so that tests can table them: which
// sections show in which state and in which order, the interface picker's rows, the
// address typed for a manual connection and the "This machine" line.

#include "settingsui/PickerEntries.h"
#include "sync/SyncEngine.h"
#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncRole.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace orvelo {

enum class BackupPageSection {
    header,
    discovery,
    manualConnect,
    setupGuide,
    pairing,
    settingsSync,
    firing,
    media,
    health,
    pairingFlow,
};

struct BackupPageState {
    bool syncEnabled = false;
    // This machine's role while paired.
    std::optional<SyncRole> pairedRole;
    SyncLinkState linkState = SyncLinkState::disabled;
    bool hasLastError = false;
    // A pairing this machine began waits for the other operator's answer.
    bool awaitingAnswer = false;
};

// The page's sections, top to bottom.
std::vector<BackupPageSection> backupPageSections(const BackupPageState& state);

// "Any", one row per interface ("name — ip"), and a stored choice that is not among them
// with " (not present)", so that it stays selected and visible.
std::vector<PickerEntry> syncInterfaceEntries(const QList<SyncEngine::Interface>& interfaces,
                                              const QString& syncInterface);

// The typed port as a decimal 0…65535 read whole: an optional leading "+", nothing else
// but digits.
std::optional<quint16> parseManualPort(const QString& text);
// "Connect" acts on a non-empty host (as typed) and a readable port.
bool canConnect(const QString& host, const QString& port);

// Where the other machine dials this one: "not listening" without a listener, "no network"
// without an address, else "address : port" for the chosen interface (or every interface
// when none is chosen or the chosen one is gone), joined by three blanks.
QString localAddressText(quint16 localPort, const QString& syncInterface,
                         const QList<SyncEngine::Interface>& interfaces);

}  // namespace orvelo
