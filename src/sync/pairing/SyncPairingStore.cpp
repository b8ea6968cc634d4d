/*
 * Keeps the pairing as a JSON file in an owner-only folder, and the machine identifier and last
 * listening port in the user defaults. `save` encodes the record, prepares the folder and replaces
 * the file; `read` goes back through the size limit and the strict decoder, from the disk at each
 * call. The instance number enters both the file name and the defaults keys, so a companion copy
 * has its own pairing, identifier and port.
 */
#include "sync/pairing/SyncPairingStore.h"

#include "core/UserDefaults.h"
#include "log/Log.h"
#include "sync/SyncSandbox.h"
#include "sync/model/SyncMessageCodec.h"
#include "sync/pairing/OwnerOnlyFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace orvelo {
namespace {

// Far above any real record; a larger file is not one.
constexpr qint64 kMaximumFileBytes = 64 * 1024;

void logFailure(const QString& message) { log::warning("SYNC", message.toStdString()); }

// A user-defaults key of this copy: a companion copy N keeps its own, under "-N".
QString instanceKey(const QString& key, qint64 instance) {
    // Companion 2 keeps its port under "appSettings.sync.listenPort-2"; a copy that is no
    // companion uses the plain key.
    return SyncSandbox::isCompanion(instance) ? key + QStringLiteral("-%1").arg(instance) : key;
}

}  // namespace

SyncPairingStore::SyncPairingStore(UserDefaults& defaults)
    : SyncPairingStore(defaults, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                       SyncSandbox::instance()) {}

// Nothing is created on disk here. The folder first appears with `url` or `save`, and `read` and
// `clear` manage without it.
SyncPairingStore::SyncPairingStore(UserDefaults& defaults, const QString& applicationDataFolder, qint64 instance)
    : defaults_(defaults), folder_(QDir(applicationDataFolder).filePath(QStringLiteral("ORVELO"))),
      instance_(instance) {}

QString SyncPairingStore::fileNameFor(qint64 instance) {
    return SyncSandbox::isCompanion(instance) ? QStringLiteral("sync-pairing-%1.json").arg(instance)
                                              : QStringLiteral("sync-pairing.json");
}

QString SyncPairingStore::machineIDKeyFor(qint64 instance) {
    return instanceKey(QStringLiteral("appSettings.sync.localMachineID"), instance);
}

QString SyncPairingStore::listenPortKeyFor(qint64 instance) {
    return instanceKey(QStringLiteral("appSettings.sync.listenPort"), instance);
}

// More than a getter: it creates the folder or tightens its mode, and returns the path whether or
// not that worked.
QString SyncPairingStore::url() {
    owner_only_file::prepareFolder(folder_);
    return QDir(folder_).filePath(fileNameFor(instance_));
}

bool SyncPairingStore::save(const SyncPairing& pairing) {
    // Encoding comes before any file work, so a record that cannot be encoded leaves the saved
    // file untouched. The log lines below name only the peer, because the record carries the link
    // secret.
    const auto json = encodeSyncPairing(pairing);
    if (!json) {
        logFailure(QStringLiteral("pairing with %1 not saved: the record cannot be encoded").arg(pairing.peerName));
        return false;
    }
    QString error;
    if (!owner_only_file::prepareFolder(folder_, &error) ||
        !owner_only_file::replace(folder_, fileNameFor(instance_), *json, &error)) {
        logFailure(QStringLiteral("could not save the pairing with %1: %2; it will not survive a restart")
                       .arg(pairing.peerName, error));
        return false;
    }
    return true;
}

bool SyncPairingStore::clear() {
    QString error;
    if (owner_only_file::remove(QDir(folder_).filePath(fileNameFor(instance_)), &error)) return true;
    logFailure(QStringLiteral("could not remove the pairing file: %1; remove it by hand, or the pairing comes back "
                              "at the next start")
                   .arg(error));
    return false;
}

// Callers can tell three outcomes apart: a pairing when the file decodes, only a problem when a
// file is there but cannot be read or decoded, and neither when there is no file.
SyncPairingStore::Reading SyncPairingStore::read() {
    const QString path = QDir(folder_).filePath(fileNameFor(instance_));
    Reading reading;
    const auto json = owner_only_file::read(path, kMaximumFileBytes, &reading.problem);
    if (!json) return reading;
    QString error;
    reading.pairing = decodeSyncPairing(*json, &error);
    if (!reading.pairing) reading.problem = QStringLiteral("not a pairing record: %1 (%2)").arg(error, path);
    return reading;
}

QString SyncPairingStore::localMachineID() {
    const QString key = machineIDKeyFor(instance_);
    // Two first uses at once must not make two identifiers.
    std::lock_guard lock(machineIDMutex_);
    // A stored value of another type counts as missing and is overwritten by a new identifier. The
    // lock is held from this look-up until the new value is stored.
    if (const auto stored = defaults_.object(key); stored && stored->typeId() == QMetaType::QString)
        return stored->toString();
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults_.setString(key, made);
    return made;
}

std::optional<quint16> SyncPairingStore::lastListenPort() const {
    const auto stored = defaults_.object(listenPortKeyFor(instance_));
    // Only a 64-bit integer counts; a port stored as text gives none.
    if (!stored || stored->typeId() != QMetaType::LongLong) return std::nullopt;
    const qlonglong port = stored->toLongLong();
    // Checked before the cast, which would wrap: 70000 would turn into 4464.
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<quint16>(port);
}

// Takes any value, but a remembered 0 reads back as none, since `lastListenPort` accepts only 1 to
// 65535.
void SyncPairingStore::rememberListenPort(quint16 port) { defaults_.setInteger(listenPortKeyFor(instance_), port); }

}  // namespace orvelo
