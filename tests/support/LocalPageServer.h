#pragma once

// Serves the pages the web-row tests load, over real HTTP on 127.0.0.1: a page whose
// colour changes every frame, one counting its frames in the test clips' frame band, a page that never finishes
// loading, a redirect to a local file, a page asking for the camera, a page that holds more
// memory all the time, and a page that stops answering on request.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>

#include <atomic>

namespace orvelo::test {

class LocalPageServer : public QTcpServer {
public:
    LocalPageServer();

    QString url(const QString& path) const;
    // Requests for `path` get no answer at all while set.
    void setSilent(const QString& path, bool silent);
    int requestsFor(const QString& path) const { return requests_.value(path); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void answer(class QTcpSocket* socket, const QString& path);

    QHash<QString, int> requests_;
    QHash<QString, bool> silent_;
};

}  // namespace orvelo::test
