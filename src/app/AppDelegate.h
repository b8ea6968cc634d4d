#pragma once

// Receives the application's life-cycle calls: may it quit, it is about to quit, open
// these documents. Every way of quitting (the Quit command, the main window's close
// button, the desktop session ending) runs the same quit check.

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QSessionManager;

namespace orvelo {

class AppNotifier;
class TerminationGate;
struct EngineHooks;

// The design's application delegate; here a QObject that answers QApplication's quit and
// session-end signals and the documents handed to the program.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The project document last asked to open that the main window has not opened yet.
    static QUrl pendingOpenURL;
    // How many project documents were asked to open during this run.
    static int documentOpenCount;

    // Registers itself as the application's delegate for its lifetime. The engine hooks
    // shut the output device down when the application ends.
    AppDelegate(TerminationGate& gate, AppNotifier& notifier, const EngineHooks& engineHooks,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // Asks the installed delegate to quit; without one the application just quits.
    static void terminate();

    // How the application finally ends once the quit check allowed it. The windows close on
    // the way out, and any of them may still refuse.
    std::function<void()> quitApplication = [] { QCoreApplication::quit(); };

    bool applicationShouldTerminate();
    // The desktop session is ending: the quit question, once. When the operator lets the
    // application go it ends by itself, so that the windows the session closes after this
    // do not ask again; false (the session's end is then cancelled) keeps it running.
    bool sessionMayEnd();
    // Runs once, however the application ends, as it really ends (aboutToQuit): a quit that
    // was refused leaves the output running.
    void applicationWillTerminate();
    // The last project file (".orvelo" or ".zkproj", any case) of the list opens; other
    // files are ignored.
    void openDocuments(const QList<QUrl>& urls);

private:
    // True when the quit check allowed the application to end.
    bool requestTermination();
    void sessionEnding(QSessionManager& manager);

    TerminationGate& gate_;
    AppNotifier& notifier_;
    const EngineHooks& engineHooks_;
    bool terminated_ = false;
};

// The files named on a command line (options and the program name left out), as absolute
// file URLs resolved against the given working folder.
QList<QUrl> documentsFromArguments(const QStringList& arguments, const QString& workingFolder);

}  // namespace orvelo
