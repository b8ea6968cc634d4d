/*
 * Passes the files of a later launch to the copy already running, over a local socket. The later
 * launch connects and writes its paths as one JSON array; its disconnecting marks the end of the
 * message. The running copy listens, reads each finished message and emits the documents as a
 * signal. A launch should try the handoff first and listen only when nobody answered, because
 * listening removes whatever socket bears the name.
 */
#include "app/DocumentHandoff.h"

#include "log/Log.h"
#include "sync/SyncSandbox.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringList>

namespace orvelo {
namespace {

constexpr int kConnectTimeoutMs = 1000;
// Far above any real list of paths; a larger message is not ours.
constexpr qint64 kMaximumMessageBytes = 1024 * 1024;

void logHandoff(const QString& message) { log::line("OPEN-FILE", message.toStdString()); }

// Names the files for the terminal of the launch that handed them over.
void reportHandedOff(const QList<QUrl>& documents) {
    if (documents.isEmpty()) {
        logHandoff(QStringLiteral("ORVELO is already running: brought its window to the front"));
        return;
    }
    QStringList paths;
    for (const QUrl& document : documents) paths << document.toLocalFile();
    logHandoff(QStringLiteral("opened in the running ORVELO: ") + paths.join(QStringLiteral(", ")));
}

}  // namespace

// An instance that is not a companion uses number 1, giving a name that ends in orvelo-instance-1.
// An empty result means there is no runtime folder, and listen() then refuses.
QString DocumentHandoff::serverNameForInstance(qint64 instance) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/orvelo-instance-%1").arg(SyncSandbox::isCompanion(instance) ? instance : 1);
}

DocumentHandoff::DocumentHandoff(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

bool DocumentHandoff::handOffToRunningCopy(const QList<QUrl>& documents) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    // False tells the caller that no copy answered, after a wait of at most 1000 ms.
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    QJsonArray paths;
    for (const QUrl& document : documents) paths.append(document.toLocalFile());
    socket.write(QJsonDocument(paths).toJson(QJsonDocument::Compact));
    socket.flush();
    socket.disconnectFromServer();
    // Disconnecting may wait for unsent bytes, so they get up to another 1000 ms before the launch
    // moves on.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
    reportHandedOff(documents);
    return true;
}

bool DocumentHandoff::listen() {
    if (serverName_.isEmpty()) {
        logHandoff(
            QStringLiteral("cannot accept files from later launches: no private runtime folder; set "
                           "XDG_RUNTIME_DIR to a folder of your own with mode 0700"));
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket left by a copy that crashed is stale.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
        logHandoff(QStringLiteral("cannot accept files from later launches: ") + server_->errorString());
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &DocumentHandoff::accept);
    return true;
}

void DocumentHandoff::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The sender may have written and gone before this turn of the loop.
        if (socket->state() == QLocalSocket::UnconnectedState) {
            // The disconnected signal has already passed, so waiting for it would leave the
            // message unread.
            readMessage(socket);
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [socket] {
            if (socket->bytesAvailable() > kMaximumMessageBytes) socket->abort();
        });
    }
}

void DocumentHandoff::readMessage(QLocalSocket* socket) {
    // Deletion is deferred because this may run inside the socket's own disconnected signal.
    socket->deleteLater();
    const QByteArray message = socket->read(kMaximumMessageBytes);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        logHandoff(QStringLiteral("ignored a malformed message from another launch"));
        return;
    }
    QList<QUrl> documents;
    // A relative path would be resolved against this copy's working folder, not the sender's, so
    // it is dropped. An array of /a/b, c and 5 yields one document; an empty array still emits an
    // empty list.
    for (const QJsonValue& path : document.array())
        if (path.isString() && QDir::isAbsolutePath(path.toString()))
            documents.append(QUrl::fromLocalFile(path.toString()));
    emit documentsReceived(documents);
}

}  // namespace orvelo
