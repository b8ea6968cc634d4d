#pragma once

// A debug log file, "Brennascope_Debug.log" on the Desktop, written line by line with the
// caller's file, line and function. Replaced at its first use in every run; each line is
// on disk when log() returns. Main thread only.

#include <QString>

namespace orvelo {

class FileLogger {
public:
    static FileLogger& shared();
    // The Desktop folder when it exists, else the application's data folder.
    static QString defaultLogFilePath(const QString& desktopFolder, const QString& dataFolder);

    // Starts the file with its header line; a file that cannot be written is skipped.
    explicit FileLogger(QString logFilePath);

    // "[yyyy-MM-dd HH:mm:ss.zzz] [File.cpp:42] function: message", appended to the file and
    // written to the log.
    void log(const QString& message, const QString& file, const QString& function, int line);

private:
    QString logFilePath_;
};

}  // namespace orvelo
