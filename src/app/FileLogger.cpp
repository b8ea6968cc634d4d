/*
 * Sends each message to a debug file and, whatever became of that file, to the program log. The
 * path is fixed when the shared logger is first used, and the constructor then replaces the file
 * with a header line. Later calls open, append and close it again, so no handle is held between
 * them.
 */
#include "app/FileLogger.h"

#include "core/AtomicFileWrite.h"
#include "log/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvelo {
namespace {
const QLatin1String kLogFileName("Brennascope_Debug.log");
}

FileLogger& FileLogger::shared() {
    static FileLogger logger(defaultLogFilePath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    return logger;
}

QString FileLogger::defaultLogFilePath(const QString& desktopFolder, const QString& dataFolder) {
    if (!desktopFolder.isEmpty() && QFileInfo(desktopFolder).isDir()) return QDir(desktopFolder).filePath(kLogFileName);
    // A folder that cannot be made shows up in the constructor, whose header write then fails and
    // logs a warning.
    QDir().mkpath(dataFolder);
    return QDir(dataFolder).filePath(kLogFileName);
}

FileLogger::FileLogger(QString logFilePath) : logFilePath_(std::move(logFilePath)) {
    QString error;
    if (!writeFileAtomically(logFilePath_, QByteArrayLiteral("Brennascope Debug Log Started\n"), &error))
        log::untagged(("Could not start the debug log: " + error).toStdString(), log::Level::warning);
}

void FileLogger::log(const QString& message, const QString& file, const QString& function, int line) {
    const QString text = QLatin1Char('[') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                         QStringLiteral("] [") + QFileInfo(file).fileName() + QLatin1Char(':') + QString::number(line) +
                         QStringLiteral("] ") + function + QStringLiteral(": ") + message;
    // Append only to a file that is still there: a deleted log stays deleted for this run.
    QFile logFile(logFilePath_);
    // exists() has to be tested first, since opening for append would create a missing file.
    if (logFile.exists() && logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        logFile.write((text + QLatin1Char('\n')).toUtf8());
        logFile.close();
    }
    log::untagged(text.toStdString());
}

}  // namespace orvelo
