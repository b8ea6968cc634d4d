#pragma once

// One client of the countdown page server, on the server's thread: it gathers one request
// head, writes one answer and closes. A head that is too large, a client that closes early or
// that does not finish its head or take its answer in time is dropped without an answer.
// The object deletes itself when the connection ends, and says so first (`ended`).

#include "countdown/CountdownHttpHead.h"
#include "countdown/CountdownWebLimits.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace orvelo {

class CountdownHostNames;
class CountdownStateSnapshot;

class CountdownWebConnection final : public QObject {
    Q_OBJECT
public:
    // Takes the socket over.
    CountdownWebConnection(QTcpSocket* socket, const CountdownWebLimits& limits, const CountdownStateSnapshot& state,
                           CountdownHostNames& hostNames, QObject* parent);

    // Whether the whole head has arrived (the answer is then on its way).
    bool headComplete() const { return answered_; }
    // Ends the connection without an answer (or the rest of it).
    void drop();

signals:
    void ended();

private:
    void readHead();
    void answer();

    QTcpSocket* socket_;
    const CountdownStateSnapshot& state_;
    CountdownHostNames& hostNames_;
    CountdownHeadBuffer head_;
    QTimer headTimer_;
    QTimer connectionTimer_;
    bool answered_ = false;
    bool ended_ = false;
};

}  // namespace orvelo
