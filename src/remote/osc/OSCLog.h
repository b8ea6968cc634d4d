#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <deque>

// One row of the incoming-message log.
struct OSCLogEntry {
    QUuid id;
    QDateTime time;
    QString source;   // "address:port" of the sender
    QString address;  // as received: case kept, prefix not removed
    QString args;     // the message's argsDisplay
    bool matched = false;
    // Why the window refused the matched message's command; empty when it took it.
    QString refusal;
};

// The newest incoming OSC messages, recorded while the log window captures them. Entries
// and the capturing switch belong to the main thread; the receiver's thread only reads
// whether it captures.
class OSCLog : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxEntries = 500;
    // Address and arguments are cut to this many characters ("…"), so that no entry holds a
    // whole datagram's worth of text.
    static constexpr qsizetype kMaxFieldLength = 256;

    static OSCLog& shared();
    explicit OSCLog(QObject* parent = nullptr) : QObject(parent) {}

    const std::deque<OSCLogEntry>& entries() const { return entries_; }
    void clear();

    // Safe from any thread.
    bool capturing() const { return capturing_.load(std::memory_order_relaxed); }
    void setCapturing(bool capturing);

    // Appends one entry stamped now, with control and format characters escaped, keeping the
    // newest `kMaxEntries`.
    void record(const QString& source, const QString& address, const QString& args, bool matched,
                const QString& refusal = {});

signals:
    void entriesChanged();
    void capturingChanged(bool capturing);

private:
    std::deque<OSCLogEntry> entries_;
    std::atomic<bool> capturing_{false};
};
