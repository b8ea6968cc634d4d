#pragma once

// The pairing with the peer machine, kept across restarts in "sync-pairing.json" (for a
// companion copy N, "sync-pairing-N.json") in the folder "ORVELO" of the application's data
// folder, and this machine's own identifier and last listening port in the user defaults. The file holds the link
// secret: it is owner-only at every moment, and the secret is never written to a log line.
// Called by the sync engine on its own thread; the user defaults may be used from any.

#include "sync/model/SyncPairing.h"

#include <QString>

#include <mutex>
#include <optional>

namespace orvelo {

class UserDefaults;

class SyncPairingStore {
public:
    // This copy's store: in QStandardPaths' application data folder, for its instance number.
    explicit SyncPairingStore(UserDefaults& defaults);
    SyncPairingStore(UserDefaults& defaults, const QString& applicationDataFolder, qint64 instance);

    static QString fileNameFor(qint64 instance);
    static QString machineIDKeyFor(qint64 instance);
    static QString listenPortKeyFor(qint64 instance);

    // Replaces the file with the record; false (with one log line) when it could not be
    // written, or nothing was written because a field cannot be encoded.
    bool save(const SyncPairing& pairing);
    // Removes the file; a missing file is no failure. False (with one log line) when a file
    // stays behind.
    bool clear();
    // The full path of the file; computing it creates the folder.
    QString url();
    struct Reading {
        std::optional<SyncPairing> pairing;
        // Why a file that is there holds no record this machine can use; empty when the file
        // was read or there is none.
        QString problem;
    };
    // The record in the file, or why there is none although a file is there.
    Reading read();
    // The record in the file; nothing when there is none or it cannot be read.
    std::optional<SyncPairing> load() { return read().pairing; }

    // This machine's identifier towards the peer: an upper-case UUID made on first use and
    // kept in the user defaults; a stored text is returned as it stands.
    QString localMachineID();

    // The TCP port this copy's link listened on last; none before the first, or when the
    // stored value is no port.
    std::optional<quint16> lastListenPort() const;
    void rememberListenPort(quint16 port);

private:
    UserDefaults& defaults_;
    const QString folder_;
    const qint64 instance_;
    std::mutex machineIDMutex_;
};

}  // namespace orvelo
