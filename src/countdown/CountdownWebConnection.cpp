#include "countdown/CountdownWebConnection.h"

#include "countdown/CountdownHostNames.h"
#include "countdown/CountdownStateSnapshot.h"
#include "countdown/CountdownWebResponse.h"

#include <QTcpSocket>

namespace orvelo {

namespace {
// Read at most this much at a time, so that a head past the limit costs little memory.
constexpr qint64 kReadSize = 8192;
}  // namespace

CountdownWebConnection::CountdownWebConnection(QTcpSocket* socket, const CountdownWebLimits& limits,
                                               const CountdownStateSnapshot& state, CountdownHostNames& hostNames,
                                               QObject* parent)
    : QObject(parent), socket_(socket), state_(state), hostNames_(hostNames) {
    socket_->setParent(this);
    // Qt reads no more from the kernel than this until it is taken.
    socket_->setReadBufferSize(kReadSize);
    headTimer_.setSingleShot(true);
    connectionTimer_.setSingleShot(true);
    connect(&headTimer_, &QTimer::timeout, this, [this] {
        if (!answered_) drop();
    });
    connect(&connectionTimer_, &QTimer::timeout, this, &CountdownWebConnection::drop);
    connect(socket_, &QTcpSocket::readyRead, this, &CountdownWebConnection::readHead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // A client that leaves before its head is complete gets nothing; one that leaves
        // after its answer has ended the connection as it should.
        if (!answered_) readHead();
        if (!ended_ && socket_->bytesToWrite() == 0) drop();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError) drop();
    });
    headTimer_.start(limits.headTime);
    connectionTimer_.start(limits.connectionTime);
}

void CountdownWebConnection::readHead() {
    while (!ended_ && socket_->bytesAvailable() > 0) {
        const QByteArray chunk = socket_->read(kReadSize);
        if (answered_) continue;  // a body or a second request: never read
        switch (head_.append(chunk)) {
        case CountdownHeadBuffer::Progress::incomplete: break;
        case CountdownHeadBuffer::Progress::complete: answer(); break;
        case CountdownHeadBuffer::Progress::tooLarge: drop(); return;
        }
    }
}

void CountdownWebConnection::answer() {
    answered_ = true;
    headTimer_.stop();
    const CountdownRequest request = parseCountdownRequest(head_.bytes());
    // A page reached under a name that is not this machine's is another site's
    // (DNS rebinding): it gets nothing but "not found".
    const bool hostAllowed = request.host && countdownHostAllowed(*request.host, hostNames_.current());
    const CountdownRoute route = hostAllowed ? routeCountdownRequest(request) : CountdownRoute::notFound;
    socket_->write(countdownResponse(route, state_.load()));
    // Closes once the answer is written; `disconnected` ends the connection then.
    socket_->disconnectFromHost();
}

void CountdownWebConnection::drop() {
    if (ended_) return;
    ended_ = true;
    headTimer_.stop();
    connectionTimer_.stop();
    socket_->abort();
    deleteLater();
    emit ended();
}

}  // namespace orvelo
