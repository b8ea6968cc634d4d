/*
 * Hands web addresses to the browser and asks the file manager over D-Bus to show a file. The
 * D-Bus answer arrives later through a watcher, and an error there leads to opening the file's
 * folder instead.
 */
#include "mainwindow/playlist/DesktopServices.h"

#include "log/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace orvelo {

bool isOpenableWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

void SystemDesktopServices::openUrl(const QUrl& url) {
    if (!isOpenableWebAddress(url)) return;
    QDesktopServices::openUrl(url);
}

void SystemDesktopServices::revealFile(const QString& path) {
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URLs and a startup id, left empty here.
    call << QStringList{file.toString()} << QString();
    // Asked without waiting: a file manager that is slow to start must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    // The watcher has no parent, so it deletes itself once answered.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        watcher->deleteLater();
        if (!watcher->isError()) return;
        log::warning(
            "PLAYLIST",
            ("no file manager answered ShowItems (" + watcher->error().name() + "); opening the folder").toStdString());
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
}

}  // namespace orvelo
