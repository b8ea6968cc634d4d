#pragma once

// One running copy per instance number and user session: a second launch hands the files it
// was given to the running copy (which opens them and comes to the front), says so and ends.

#include <QList>
#include <QObject>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace orvelo {

class DocumentHandoff : public QObject {
    Q_OBJECT
public:
    // The socket's path in the user's private runtime folder (XDG_RUNTIME_DIR, or a folder of
    // the user's own of mode 0700 when unset), so that no other user or session reaches it;
    // distinct per instance number, so that a preview copy runs beside the main one. Every
    // number below 2 is the main copy's. Empty when no such folder can be had.
    static QString serverNameForInstance(qint64 instance);

    explicit DocumentHandoff(QString serverName, QObject* parent = nullptr);

    // True when a running copy took the files (an empty list just brings it forward), which
    // is then said on standard error for the operator who launched this copy.
    bool handOffToRunningCopy(const QList<QUrl>& documents);
    // Becomes the running copy; false (with a log line) when the name cannot be taken.
    bool listen();

signals:
    void documentsReceived(const QList<QUrl>& documents);

private:
    void accept();
    void readMessage(QLocalSocket* socket);

    const QString serverName_;
    QLocalServer* server_ = nullptr;
};

}  // namespace orvelo
