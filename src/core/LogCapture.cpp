#include "core/LogCapture.h"

#include "core/AtomicFileWrite.h"
#include "core/FileDescriptor.h"
#include "core/JournalSnapshot.h"
#include "core/LogFiles.h"
#include "core/ThreadHandOff.h"
#include "log/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace orvelo {
namespace {

constexpr const char* kLogCaptureTag = "LOG-CAPTURE";

QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Puts a saved descriptor back in place and lets the copy go.
void restore(int& saved, int target) {
    if (saved < 0) return;
    ::dup2(saved, target);
    ::close(saved);
    saved = -1;
}

}  // namespace

struct LogCapture::Outbox {
    explicit Outbox(ThreadHandOff* target) : mainThread(target) {}
    std::mutex mutex;
    ThreadHandOff* mainThread;
};

struct LogCapture::SnapshotResult {
    QString file;
    qsizetype toolBytes = 0;
    QString error;
};

LogCapture::LogCapture(LogCaptureServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), mainThread_(new ThreadHandOff(this)),
      outbox_(std::make_shared<Outbox>(mainThread_)) {}

LogCapture::~LogCapture() {
    const std::lock_guard lock(outbox_->mutex);
    outbox_->mainThread = nullptr;
}

QString LogCapture::defaultLogsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/ORVELO Logs");
}

void LogCapture::setMessage(const QString& message) {
    lastMessage_ = message;
    emit changed();
}

void LogCapture::startRecording() {
    if (isRecording_) return;
    QString reason;
    if (!makeLogsFolder(services_.logsFolder, &reason)) {
        setMessage(QStringLiteral("Couldn't create logs folder: ") + reason);
        return;
    }
    const QString stamped = stampedLogFile(services_.logsFolder, QStringLiteral("ORVELO_recording"), services_.now());
    QString file;
    fileFD_ = createLogFile(stamped, &file);
    if (fileFD_ < 0) {
        setMessage(QStringLiteral("Couldn't open ") + fileName(stamped));
        return;
    }
    // What the streams still hold was written before the recording.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies that the journal tool and other children do not inherit.
    savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    savedErr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    ::dup2(fileFD_, STDOUT_FILENO);
    ::dup2(fileFD_, STDERR_FILENO);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::fputs(identityLine(services_.identity).toUtf8().constData(), stderr);
    currentFile_ = file;
    isRecording_ = true;
    setMessage(QStringLiteral("Recording to ") + fileName(file));
    const QString build = services_.identity.build.isEmpty() ? QStringLiteral("?") : services_.identity.build;
    log::line(kLogCaptureTag, ("recording started (ORVELO build " + build + ")").toStdString());
}

void LogCapture::stopRecording() {
    if (!isRecording_) return;
    log::line(kLogCaptureTag, "recording stopped");
    restore(savedOut_, STDOUT_FILENO);
    restore(savedErr_, STDERR_FILENO);
    if (fileFD_ >= 0) {
        ::close(fileFD_);
        fileFD_ = -1;
    }
    isRecording_ = false;
    setMessage(QStringLiteral("Saved ") + fileName(currentFile_));
    if (services_.revealFile) services_.revealFile(currentFile_);
}

void LogCapture::saveSnapshot(int minutes) {
    if (busy_) return;
    busy_ = true;
    setMessage(QStringLiteral("Collecting last %1 minutes\u2026").arg(minutes));
    const QString stamped = stampedLogFile(services_.logsFolder, QStringLiteral("ORVELO_snapshot"), services_.now());
    std::thread([minutes, stamped, folder = services_.logsFolder, tool = services_.journalTool,
                 identity = services_.identity, outbox = outbox_] {
        pthread_setname_np(pthread_self(), "ORVELO log snap");
        SnapshotResult result;
        QByteArray output;
        if (makeLogsFolder(folder, &result.error) &&
            runJournalTool(tool, journalSnapshotRuns(minutes), output, &result.error)) {
            result.toolBytes = output.size();
            const QByteArray content = identityLine(identity).toUtf8() + output;
            QString file;
            FileDescriptor descriptor(createLogFile(stamped, &file));
            if (!descriptor.isOpen()) {
                result.error = systemReason(errno) + QStringLiteral(" (") + stamped + u')';
            } else if (!writeAllToDescriptor(descriptor.get(), content) || !descriptor.close()) {
                result.error = systemReason(errno) + QStringLiteral(" (") + file + u')';
                // Half a snapshot reported as failed is not left to be sent as a whole one.
                QFile::remove(file);
            } else {
                result.file = file;
            }
        }
        const std::lock_guard lock(outbox->mutex);
        if (!outbox->mainThread) return;
        LogCapture* capture = qobject_cast<LogCapture*>(outbox->mainThread->parent());
        outbox->mainThread->post([capture, result] { capture->takeSnapshotResult(result); });
    }).detach();
}

void LogCapture::takeSnapshotResult(const SnapshotResult& result) {
    busy_ = false;
    if (result.file.isEmpty()) {
        setMessage(QStringLiteral("Snapshot failed: ") + result.error);
        return;
    }
    const qsizetype kilobytes = std::max<qsizetype>(1, result.toolBytes / 1024);
    setMessage(QStringLiteral("Saved %1 (%2 KB)").arg(fileName(result.file), QString::number(kilobytes)));
    if (services_.revealFile) services_.revealFile(result.file);
}

void LogCapture::revealFolder() {
    QString ignored;
    makeLogsFolder(services_.logsFolder, &ignored);
    if (services_.openFolder) services_.openFolder(services_.logsFolder);
}

}  // namespace orvelo
