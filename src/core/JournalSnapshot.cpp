/*
 * Builds the journal tool's argument lists and runs the tool as a child process, copying its
 * output through a pipe into a file the caller has opened. startTool puts both output streams of
 * the child on the pipe; runJournalTool then reads until the end of output, the byte bound or a
 * failed write, closes its end, kills a tool it stopped early and reaps it. run.bytes counts up
 * from the value passed in, so a fresh JournalRun is needed for the full bound.
 */
#include "core/JournalSnapshot.h"

#include "core/AtomicFileWrite.h"
#include "core/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvelo {
namespace {

// The kernel names the output drivers so in its lines: AJA's ntv2 module, Blackmagic's
// DeckLink module.
constexpr const char* kDriverPattern = "ntv2|blackmagic|decklink";

QString ownCommandName() {
    // /proc/self stands for the whole process, so this gives the main thread's name even when a
    // thread that has renamed itself asks.
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (!comm.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(program_invocation_short_name);
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QString reasonWith(int code, const QString& path) {
    return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(code)), path);
}

pid_t startTool(const QString& tool, const QStringList& arguments, int output, QString* error) {
    std::vector<std::string> texts;
    texts.push_back(QFile::encodeName(tool).toStdString());
    for (const QString& argument : arguments) texts.push_back(argument.toStdString());
    // argv points into the strings of texts, so texts must be complete before the first pointer is
    // taken; a later push_back could move them.
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicates made here lack close-on-exec and survive into the tool, while the pipe's
    // original descriptors, opened with O_CLOEXEC, do not.
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) return child;
    *error = reasonWith(spawned, tool);
    return -1;
}

}  // namespace

JournalQueries journalSnapshotQueries(int minutes) {
    const QString since = QStringLiteral("--since=-%1min").arg(minutes);
    const QString user = QStringLiteral("_UID=%1").arg(::getuid());
    const QString noPager = QStringLiteral("--no-pager");
    const QString quiet = QStringLiteral("--quiet");
    // Matches on different fields must all hold, and "+" starts an alternative group. The user
    // match therefore stands on both sides of it; without the second one, other users' lines with
    // the same identifier would come in.
    return {
        {noPager, quiet, since, QStringLiteral("_COMM=") + ownCommandName(), user, QStringLiteral("+"),
         QStringLiteral("SYSLOG_IDENTIFIER=") + QString::fromLocal8Bit(program_invocation_short_name), user},
        {noPager, quiet, since, QStringLiteral("_TRANSPORT=kernel"), QStringLiteral("--case-sensitive=false"),
         QStringLiteral("--grep=") + QLatin1String(kDriverPattern)},
    };
}

bool runJournalTool(const QString& tool, const QStringList& arguments, const JournalOutput& output, qint64 maxBytes,
                    JournalRun& run, QString* error) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        *error = reasonWith(errno, tool);
        return false;
    }
    FileDescriptor reading(pipe[0]);
    // The parent's copy of the write end is closed right after the spawn, whether it worked or
    // not: while it stayed open, read would never see the end of output.
    const pid_t child = startTool(tool, arguments, pipe[1], error);
    ::close(pipe[1]);
    if (child < 0) return false;
    // To its end (or the bound) first, then the exit: a tool blocked on a full pipe would
    // never exit.
    bool written = true;
    int writeError = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(reading.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // With a bound of 100000 and 65536 bytes already written, room is 34464: a read of 40000
        // writes 34464 and sets cut. Output that ends exactly at the bound is not cut, as the next
        // read returns 0.
        const qint64 room = maxBytes - run.bytes;
        const qint64 taken = std::min<qint64>(got, room);
        if (!writeAllToDescriptor(output.descriptor, QByteArray::fromRawData(buffer, qsizetype(taken)))) {
            written = false;
            // Saved at once, since the close, kill and waitpid below may overwrite errno.
            writeError = errno;
            break;
        }
        run.bytes += taken;
        if (taken < got) {
            run.cut = true;
            break;
        }
    }
    const bool stoppedEarly = run.cut || !written;
    reading.close();
    // A tool stopped part-way would print on into a pipe that nobody reads.
    if (stoppedEarly) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!written) *error = reasonWith(writeError, output.path);
    return written;
}

}  // namespace orvelo
