/*
 * Sends standard output and standard error into a log file while a recording runs, and gathers
 * recent journal lines into a file on request. A recording points descriptors 1 and 2 at the file
 * and keeps copies of the old ones, which stopping puts back. A snapshot runs on a detached thread
 * that works on copies of the settings and hands its result back through the shared outbox, whose
 * mutex guards against the object going away meanwhile. isRecording_ and busy_ turn away a second
 * start, and outcomes are shown through setMessage, which emits changed().
 */
#include "core/LogCapture.h"

#include "core/AtomicFileWrite.h"
#include "core/FileDescriptor.h"
#include "core/JournalSnapshot.h"
#include "core/LogFiles.h"
#include "core/OwnOutputKeeper.h"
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
#include <optional>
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
    // A negative value means there is no copy to put back, and the target stays as it is.
    // Resetting to -1 below makes a repeated call do nothing.
    if (saved < 0) return;
    ::dup2(saved, target);
    ::close(saved);
    saved = -1;
}

}  // namespace

// Shared by the object and its snapshot threads, so it outlives whichever goes first. mainThread
// is read and cleared only under the mutex; null means nobody is left to take a result.
struct LogCapture::Outbox {
    explicit Outbox(ThreadHandOff* target) : mainThread(target) {}
    std::mutex mutex;
    ThreadHandOff* mainThread;
};

// Filled on the snapshot's thread and then passed by copy to the main thread, so the two never
// work on it together. An empty file means failure, with the reason in error.
struct LogCapture::SnapshotResult {
    int minutes = 0;
    QString file;
    JournalRun ownLines;
    // What the program kept of its own output, when it keeps it.
    std::optional<qint64> keptBytes;
    JournalRun driverLines;
    QString error;
};

namespace {

// Each query's answer is cut here: a runaway one still leaves room for the other, and the
// file stays small enough to send.
constexpr qint64 kJournalQueryBytes = 32 * 1024 * 1024;
constexpr qint64 kJournalQueryMiB = kJournalQueryBytes / (1024 * 1024);

// A line of the snapshot's own, saying what a query's answer lacks.
bool writeNote(int descriptor, const QString& note) {
    return writeAllToDescriptor(descriptor, (QStringLiteral("[LOG-CAPTURE] ") + note + u'\n').toUtf8());
}

// One query into the file, followed by a note when it found nothing or was cut.
bool writeQuery(const QString& tool, const QStringList& query, const JournalOutput& output, const QString& nothingNote,
                const QString& cutNote, JournalRun& run, QString* error) {
    if (!runJournalTool(tool, query, output, kJournalQueryBytes, run, error)) return false;
    // Nothing found is tested before cut, and a complete answer gets no note: 5 MiB of lines
    // stands alone, while one stopped at 32 MiB is followed by cutNote.
    const QString note = run.bytes == 0 ? nothingNote : run.cut ? cutNote : QString();
    if (note.isEmpty() || writeNote(output.descriptor, note)) return true;
    *error = systemReason(errno) + QStringLiteral(" (") + output.path + u')';
    return false;
}

// Where the program's output reaches no journal, what it kept of it, under a heading line.
bool writeKeptOutput(const JournalOutput& output, int minutes, std::optional<qint64>& keptBytes, QString* error) {
    // No record and an empty record are different answers: the first writes nothing and leaves
    // keptBytes unset, the second still writes a heading and sets keptBytes to 0.
    const std::optional<QByteArray> kept = own_output::keptSince(minutes);
    if (!kept) return true;
    keptBytes = kept->size();
    const QString heading = kept->isEmpty()
                                ? QStringLiteral("ORVELO kept no output of its own from the last %1 minutes")
                                : QStringLiteral("ORVELO's own output from the last %1 minutes, as it kept it:");
    if (writeNote(output.descriptor, heading.arg(minutes)) && writeAllToDescriptor(output.descriptor, *kept))
        return true;
    *error = systemReason(errno) + QStringLiteral(" (") + output.path + u')';
    return false;
}

}  // namespace

// mainThread_ is declared before outbox_, so it is already set when the outbox copies it. Its
// parent is this object, which the snapshot's thread relies on to find its way back.
LogCapture::LogCapture(LogCaptureServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), mainThread_(new ThreadHandOff(this)),
      outbox_(std::make_shared<Outbox>(mainThread_)) {}

// Waits at most for a snapshot thread that is just posting its result, not for the journal to be
// read. A thread that finishes later finds null and drops its result.
LogCapture::~LogCapture() {
    const std::lock_guard lock(outbox_->mutex);
    outbox_->mainThread = nullptr;
}

QString LogCapture::defaultLogsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without the empty case the path would become "/ORVELO Logs" at the root of the file system;
    // makeLogsFolder answers an empty path with a message instead.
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
    // When the stamped name is taken, file receives the one really made, such as the same name
    // ending in " 2.log". It is filled only on success, so the failure message uses stamped.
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
    // Unbuffered, so that output reaches the file as it is written. stopRecording relies on this:
    // it puts the descriptors back without flushing, and text still held in a buffer would land in
    // the old output.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // Standard error already leads to the file here, so this puts the identity line into the
    // recording.
    std::fputs(identityLine(services_.identity).toUtf8().constData(), stderr);
    currentFile_ = file;
    isRecording_ = true;
    setMessage(QStringLiteral("Recording to ") + fileName(file));
    const QString build = services_.identity.build.isEmpty() ? QStringLiteral("?") : services_.identity.build;
    log::line(kLogCaptureTag, ("recording started (ORVELO build " + build + ")").toStdString());
}

void LogCapture::stopRecording() {
    if (!isRecording_) return;
    // Logged before the restores, while the standard streams still lead to the file.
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
    // Set before setMessage, so that whoever handles changed() already sees the snapshot as
    // running; takeSnapshotResult clears it again on success and on failure.
    busy_ = true;
    setMessage(QStringLiteral("Collecting last %1 minutes\u2026").arg(minutes));
    const QString stamped = stampedLogFile(services_.logsFolder, QStringLiteral("ORVELO_snapshot"), services_.now());
    // The thread is detached and may outlive this object, so it captures copies and the shared
    // outbox, never this.
    std::thread([minutes, stamped, folder = services_.logsFolder, tool = services_.journalTool,
                 identity = services_.identity, outbox = outbox_] {
        // Exactly 15 characters, the most Linux allows for a thread name; a longer one would be
        // refused.
        pthread_setname_np(pthread_self(), "ORVELO log snap");
        SnapshotResult result;
        result.minutes = minutes;
        if (makeLogsFolder(folder, &result.error)) collectSnapshot(stamped, tool, identity, result);
        // Held from the null check through the post: the destructor needs the same mutex, so
        // neither the object nor its hand-off can go away in between.
        const std::lock_guard lock(outbox->mutex);
        if (!outbox->mainThread) return;
        LogCapture* capture = qobject_cast<LogCapture*>(outbox->mainThread->parent());
        outbox->mainThread->post([capture, result] { capture->takeSnapshotResult(result); });
    }).detach();
}

void LogCapture::collectSnapshot(const QString& stamped, const QString& tool, const LogIdentity& identity,
                                 SnapshotResult& result) {
    QString file;
    FileDescriptor descriptor(createLogFile(stamped, &file));
    if (!descriptor.isOpen()) {
        result.error = systemReason(errno) + QStringLiteral(" (") + stamped + u')';
        return;
    }
    const JournalOutput output{descriptor.get(), file};
    const JournalQueries queries = journalSnapshotQueries(result.minutes);
    const QString since = QStringLiteral("from the last %1 minutes").arg(result.minutes);
    const QString cutAt = QStringLiteral("went on past %1 MiB").arg(kJournalQueryMiB);
    // Each step runs only if the ones before it succeeded, so result.error keeps the reason of the
    // first failure. The order of the steps is the order of the parts in the file.
    bool saved = writeAllToDescriptor(descriptor.get(), identityLine(identity).toUtf8());
    if (!saved) result.error = systemReason(errno) + QStringLiteral(" (") + file + u')';
    saved =
        saved &&
        writeQuery(tool, queries.ownLines, output, QStringLiteral("The journal holds no lines of ORVELO ") + since,
                   QStringLiteral("Cut here: ORVELO's lines in the journal ") + cutAt, result.ownLines,
                   &result.error) &&
        writeKeptOutput(output, result.minutes, result.keptBytes, &result.error) &&
        writeQuery(tool, queries.driverLines, output,
                   QStringLiteral("The journal holds no kernel lines about the AJA or DeckLink drivers ") + since,
                   QStringLiteral("Cut here: the drivers' kernel lines ") + cutAt, result.driverLines, &result.error);
    // Closed here because the destructor discards the result of its close. A failure reported this
    // late still counts as a failed snapshot, and the file is removed below.
    if (saved && !descriptor.close()) {
        saved = false;
        result.error = systemReason(errno) + QStringLiteral(" (") + file + u')';
    }
    if (saved)
        result.file = file;
    else
        // Half a snapshot reported as failed is not left to be sent as a whole one.
        QFile::remove(file);
}

void LogCapture::takeSnapshotResult(const SnapshotResult& result) {
    // Cleared before any message goes out, so a handler of changed() can start the next snapshot.
    busy_ = false;
    if (result.file.isEmpty()) {
        setMessage(QStringLiteral("Snapshot failed: ") + result.error);
        return;
    }
    // Counts what the tool printed and what the program kept, not the identity line or the notes.
    // For the size shown, 500 bytes divides to 0 and is raised to 1 KB, and 3000 bytes gives 2 KB.
    const qint64 savedBytes = result.ownLines.bytes + result.keptBytes.value_or(0) + result.driverLines.bytes;
    QString message = QStringLiteral("Saved ") + fileName(result.file);
    // No size is claimed for a file that holds nothing but its own lines.
    if (savedBytes > 0) message += QStringLiteral(" (%1 KB)").arg(std::max<qint64>(1, savedBytes / 1024));
    if (result.ownLines.bytes == 0) {
        // value_or(0) is 0 both for an empty record and for none at all, so the second test looks
        // at whether the optional is set to tell them apart.
        if (result.keptBytes.value_or(0) > 0)
            message += QStringLiteral("; ORVELO's lines are from its own record, the journal holding none");
        else if (result.keptBytes)
            message += QStringLiteral(
                           "; neither the journal nor ORVELO's own record holds lines of ORVELO from the "
                           "last %1 minutes")
                           .arg(result.minutes);
        else
            message +=
                QStringLiteral("; the journal holds no lines of ORVELO from the last %1 minutes").arg(result.minutes);
    }
    // One cut query is enough for this remark. The bound applies to each query, so the file as a
    // whole can be larger than the figure named.
    if (result.ownLines.cut || result.driverLines.cut)
        message += QStringLiteral("; cut at %1 MiB").arg(kJournalQueryMiB);
    setMessage(message);
    if (services_.revealFile) services_.revealFile(result.file);
}

void LogCapture::revealFolder() {
    QString ignored;
    // Makes the folder first, so that it can be opened before any log was saved. A failure is not
    // shown, and openFolder is called all the same.
    makeLogsFolder(services_.logsFolder, &ignored);
    if (services_.openFolder) services_.openFolder(services_.logsFolder);
}

}  // namespace orvelo
