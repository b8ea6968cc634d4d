#pragma once

// Hands a diagnostic log to support: a recording sends everything the process writes to its
// standard output and standard error (every thread, every library) into a file until it is
// stopped, and a snapshot copies the last minutes of the system journal about this program and
// the output drivers into a file after the fact, with the program's own output of those minutes
// where it keeps it (see OwnOutputKeeper). Files go into one folder of the user's
// Documents folder. Main thread only, apart from identityLine().

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvelo {

class ThreadHandOff;

// What the identity line at the head of every file is read from.
struct LogIdentity {
    // The build number; "?" in the line when empty.
    QString build;
    // Where /sys/class/dmi, /sys/firmware/devicetree and /etc/os-release are read.
    QString systemRoot = QStringLiteral("/");
};

struct LogCaptureServices {
    // "ORVELO Logs" in the user's Documents folder; see defaultLogsFolder().
    QString logsFolder;
    QString journalTool = QStringLiteral("/usr/bin/journalctl");
    LogIdentity identity;
    // Shows a saved file selected in a file manager window.
    std::function<void(const QString& file)> revealFile;
    // Opens the logs folder in the file manager.
    std::function<void(const QString& folder)> openFolder;
    // The local time that stamps file names.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

class LogCapture : public QObject {
    Q_OBJECT
public:
    explicit LogCapture(LogCaptureServices services, QObject* parent = nullptr);
    // Leaves a running recording in place: output goes on reaching its file until the
    // process ends. A snapshot still being collected reports to nobody.
    ~LogCapture() override;

    // "ORVELO Logs" in the Documents folder; empty when the system names no Documents folder.
    static QString defaultLogsFolder();
    // "[LOG-ID] ORVELO build … | computer … | user … | model … | <system> | up … s | pid …",
    // ending in one line feed. Any thread.
    static QString identityLine(const LogIdentity& identity);

    bool isRecording() const { return isRecording_; }
    bool busy() const { return busy_; }
    const QString& lastMessage() const { return lastMessage_; }

    // Each does nothing when it has nothing to do: a recording already running, none
    // running, a snapshot already being collected.
    void startRecording();
    void stopRecording();
    // Returns at once; the journal is read on a thread of its own.
    void saveSnapshot(int minutes);
    void revealFolder();

signals:
    // isRecording, busy or lastMessage changed.
    void changed();

private:
    struct Outbox;
    struct SnapshotResult;

    void setMessage(const QString& message);
    // On the snapshot's thread: makes the file and writes the identity line and the journal's
    // answers into it as they come, or removes it again on failure.
    static void collectSnapshot(const QString& stamped, const QString& tool, const LogIdentity& identity,
                                SnapshotResult& result);
    void takeSnapshotResult(const SnapshotResult& result);

    LogCaptureServices services_;
    bool isRecording_ = false;
    bool busy_ = false;
    QString lastMessage_;
    int savedOut_ = -1;
    int savedErr_ = -1;
    int fileFD_ = -1;
    QString currentFile_;
    ThreadHandOff* mainThread_;
    // What a snapshot's thread posts its result through; closed when this object goes.
    std::shared_ptr<Outbox> outbox_;
};

}  // namespace orvelo
