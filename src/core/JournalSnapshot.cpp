#include "core/JournalSnapshot.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>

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
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (!comm.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(program_invocation_short_name);
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool runOnce(const QString& tool, const QStringList& arguments, QByteArray& output, QString* error) {
    const auto fail = [&](int code) {
        *error = QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(code)), tool);
        return false;
    };
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return fail(errno);
    std::vector<std::string> texts;
    texts.push_back(QFile::encodeName(tool).toStdString());
    for (const QString& argument : arguments) texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return fail(spawned);
    }
    // To its end first, then the exit: a tool blocked on a full pipe would never exit.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

std::vector<QStringList> journalSnapshotRuns(int minutes) {
    const QString since = QStringLiteral("--since=-%1min").arg(minutes);
    const QString user = QStringLiteral("_UID=%1").arg(::getuid());
    return {
        {QStringLiteral("--no-pager"), since, QStringLiteral("_COMM=") + ownCommandName(), user, QStringLiteral("+"),
         QStringLiteral("SYSLOG_IDENTIFIER=") + QString::fromLocal8Bit(program_invocation_short_name), user},
        {QStringLiteral("--no-pager"), since, QStringLiteral("_TRANSPORT=kernel"),
         QStringLiteral("--case-sensitive=false"), QStringLiteral("--grep=") + QLatin1String(kDriverPattern)},
    };
}

bool runJournalTool(const QString& tool, const std::vector<QStringList>& runs, QByteArray& output, QString* error) {
    for (const QStringList& arguments : runs)
        if (!runOnce(tool, arguments, output, error)) return false;
    return true;
}

}  // namespace orvelo
