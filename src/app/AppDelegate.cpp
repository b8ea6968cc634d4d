/*
 * Runs the quit check and passes on project files to open. terminate(), the termination gate and
 * the end of the session all reach requestTermination(), which asks the gate's confirmQuit and, on
 * yes, calls quitApplication. The output device is shut down later, when aboutToQuit fires. Files
 * named on the command line become URLs that openDocuments() can take.
 */
#include "app/AppDelegate.h"

#include "app/AppNotifier.h"
#include "app/EngineHooks.h"
#include "core/AppTermination.h"
#include "log/Log.h"
#include "mainwindow/TerminationGate.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>

namespace orvelo {
namespace {

// The delegate that terminate() reaches; the one made last takes the place.
AppDelegate* installedDelegate = nullptr;

bool isProjectFile(const QUrl& url) {
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    return extension == QLatin1String("orvelo") || extension == QLatin1String("zkproj");
}

}  // namespace

QUrl AppDelegate::pendingOpenURL;
int AppDelegate::documentOpenCount = 0;

AppDelegate::AppDelegate(TerminationGate& gate, AppNotifier& notifier, const EngineHooks& engineHooks, QObject* parent)
    : QObject(parent), gate_(gate), notifier_(notifier), engineHooks_(engineHooks) {
    installedDelegate = this;
    gate_.requestTermination = [this] { return requestTermination(); };
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Only this delegate decides when the application ends.
        application->setQuitOnLastWindowClosed(false);
        connect(application, &QGuiApplication::commitDataRequest, this, &AppDelegate::sessionEnding);
        connect(application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    }
}

AppDelegate::~AppDelegate() {
    // A delegate made later may have taken over; its pointer and gate handler must then stay.
    if (installedDelegate == this) {
        installedDelegate = nullptr;
        gate_.requestTermination = nullptr;
    }
}

void AppDelegate::terminate() {
    if (installedDelegate)
        installedDelegate->requestTermination();
    else
        QCoreApplication::quit();
}

bool AppDelegate::requestTermination() {
    // One question per quit: a window closing on the way out does not ask again.
    if (gate_.terminating) return true;
    if (!applicationShouldTerminate()) return false;
    // The output stays up until the application really ends (aboutToQuit): a window that
    // refuses to close keeps the application running, with its output.
    gate_.terminating = true;
    // The flag covers just this call, so a window that asks the gate while closing gets true at
    // once. Clearing it afterwards lets the next quit ask again if a window refused.
    quitApplication();
    gate_.terminating = false;
    // True tells that the question was answered with yes; a window may still have kept the
    // application open.
    return true;
}

void AppDelegate::sessionEnding(QSessionManager& manager) {
    if (!sessionMayEnd()) manager.cancel();
}

bool AppDelegate::sessionMayEnd() { return requestTermination(); }

bool AppDelegate::applicationShouldTerminate() {
    if (gate_.confirmQuit) return gate_.confirmQuit();
    log::line("QUIT-GATE", "applicationShouldTerminate — no confirm handler");
    return true;
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    AppTermination::raiseFlag();
    engineHooks_.shutdownOutputDevice();
}

void AppDelegate::openDocuments(const QList<QUrl>& urls) {
    // Searches from the end: with a.orvelo, b.ZKPROJ and c.txt, c.txt is skipped and b.ZKPROJ
    // opens.
    for (auto url = urls.crbegin(); url != urls.crend(); ++url) {
        if (!isProjectFile(*url)) continue;
        log::line("OPEN-FILE", log::outsideText(url->path().toStdString()));
        ++documentOpenCount;
        // Set before the signal so that a slot run by it already finds the URL here.
        pendingOpenURL = *url;
        emit notifier_.openRecentProject(*url);
        return;
    }
}

QList<QUrl> documentsFromArguments(const QStringList& arguments, const QString& workingFolder) {
    QList<QUrl> documents;
    const QDir base(workingFolder);
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        // An absolute argument keeps its path; "../show.orvelo" in "/home/op/work" becomes
        // "/home/op/show.orvelo".
        documents.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return documents;
}

}  // namespace orvelo
