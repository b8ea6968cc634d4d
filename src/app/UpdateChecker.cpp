/*
 * Fetches a JSON feed, compares its version with the installed one and reports the outcome. Manual
 * and background checks share check(), which emits checkStarted and then either ends at once, for
 * want of a usable address, or sends a request whose reply goes to finish(). Both ways end with a
 * log line and checkFinished. The daily check is a single-shot task on the application scheduler
 * that arms its successor when it runs.
 */
#include "app/UpdateChecker.h"

#include "app/UpdateVersionDisplay.h"
#include "core/UserDefaults.h"
#include "log/Log.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVersionNumber>

#include <chrono>

namespace orvelo {
namespace {

constexpr std::chrono::hours kAutomaticCheckInterval{24};
// A longer feed is cut at this size, and JSON cut short parses to an empty object, so it is
// reported as holding no version.
constexpr qint64 kMaximumFeedBytes = 64 * 1024;

void logUpdate(const QString& message) { log::line("UPDATE", message.toStdString()); }

// Versions compare number by number, so 1.10 is newer than 1.9. Only equal versions fall to the
// build: 1.4 with build 166 beats 1.4 with build 165. If either build is not a whole number, the
// equal versions count as not newer.
bool isNewer(const QString& version, const QString& build, const QString& installedVersion,
             const QString& installedBuild) {
    const int byVersion =
        QVersionNumber::compare(QVersionNumber::fromString(version), QVersionNumber::fromString(installedVersion));
    if (byVersion != 0) return byVersion > 0;
    bool feedOk = false;
    bool installedOk = false;
    const qlonglong feedBuild = build.toLongLong(&feedOk);
    const qlonglong ownBuild = installedBuild.toLongLong(&installedOk);
    return feedOk && installedOk && feedBuild > ownBuild;
}

}  // namespace

const QString& UpdateChecker::feedKey() {
    static const QString key = QStringLiteral("updater.feedURL");
    return key;
}

const QString& UpdateChecker::lastCheckTimeKey() {
    static const QString key = QStringLiteral("updater.lastCheckTime");
    return key;
}

void UpdateChecker::forgetLastCheckTime(UserDefaults& store) { store.remove(lastCheckTimeKey()); }

UpdateChecker::UpdateChecker(UserDefaults& store, const UpdateVersionDisplay& versionDisplay, QString installedVersion,
                             QString installedBuild, QObject* parent)
    : QObject(parent), store_(store), versionDisplay_(versionDisplay), installedVersion_(std::move(installedVersion)),
      installedBuild_(std::move(installedBuild)), network_(new QNetworkAccessManager(this)) {}

UpdateChecker::~UpdateChecker() {
    // The pending task captures this, so it must not stay scheduled after the object is gone.
    if (automaticCheck_) appScheduler().cancel(*automaticCheck_);
}

void UpdateChecker::setAutomaticallyChecksForUpdates(bool enabled) {
    automaticChecks_ = enabled;
    // The old task is dropped even when enabling, so a repeated call with true leaves one task
    // pending and starts the 24 hours afresh.
    if (automaticCheck_) appScheduler().cancel(*automaticCheck_);
    automaticCheck_.reset();
    if (enabled) scheduleAutomaticCheck();
}

// The first automatic check comes a full interval after enabling, not at once.
void UpdateChecker::scheduleAutomaticCheck() {
    automaticCheck_ = appScheduler().schedule(kAutomaticCheckInterval, [this] {
        automaticCheck_.reset();
        checkForUpdatesInBackground();
        scheduleAutomaticCheck();
    });
}

void UpdateChecker::checkForUpdates() { check(true); }

void UpdateChecker::checkForUpdatesInBackground() { check(false); }

void UpdateChecker::check(bool userInitiated) {
    emit checkStarted(userInitiated);
    const QUrl feed(store_.stringValue(feedKey()).value_or(QString()), QUrl::StrictMode);
    // Here the result is emitted before check() returns, whereas a fetched one arrives later from
    // the event loop. The last check time stays as it was.
    if (feed.isEmpty() || !feed.isValid()) {
        const QString message = feed.isEmpty()
                                    ? QStringLiteral("No update feed is configured, so update checks are off.")
                                    : QStringLiteral("The update feed address \"%1\" is not valid; correct \"%2\".")
                                          .arg(feed.toString(), feedKey());
        logUpdate(message);
        emit checkFinished({userInitiated, false, message, {}});
        return;
    }
    // This records the attempt, so a check whose request then fails still sets the time.
    store_.setString(lastCheckTimeKey(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    QNetworkRequest request(feed);
    // In milliseconds: a transfer stalled this long is aborted and reaches finish() as an error,
    // so a silent server still yields a result.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network_->get(request);
    // Passing this as the context drops the connection if the checker is destroyed before the
    // reply finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finish(reply, userInitiated); });
}

void UpdateChecker::finish(QNetworkReply* reply, bool userInitiated) {
    // The reply is still emitting finished, so its deletion waits for the event loop; it stays
    // readable below.
    reply->deleteLater();
    UpdateCheckResult result{userInitiated, false, {}, {}};
    if (reply->error() != QNetworkReply::NoError) {
        result.message = QStringLiteral("The update check failed (%1). Check the network and the feed address.")
                             .arg(reply->errorString());
    } else {
        const QByteArray body = reply->read(kMaximumFeedBytes);
        const QJsonObject feed = QJsonDocument::fromJson(body).object();
        // Unparsable JSON, a document that is no object and a missing or non-string value all come
        // out as an empty string, so one test below covers them.
        const QString version = feed.value(QLatin1String("version")).toString();
        const QString build = feed.value(QLatin1String("build")).toString();
        if (version.isEmpty()) {
            result.message = QStringLiteral("The update feed holds no version; ask the publisher to correct it.");
        } else if (isNewer(version, build, installedVersion_, installedBuild_)) {
            // formatUpdateVersion() rewrites its third argument, so it gets a copy: "1.3" with
            // build "160" becomes "1.3 (160)" for the message, while installedVersion_ stays bare
            // for comparing.
            QString installed = installedVersion_;
            const QString available = versionDisplay_.formatUpdateVersion(version, build, installed, installedBuild_);
            result.updateAvailable = true;
            result.downloadPage = QUrl(feed.value(QLatin1String("url")).toString());
            result.message = QStringLiteral("ORVELO %1 is available; you have %2.").arg(available, installed);
        } else {
            result.message = QStringLiteral("ORVELO %1 is up to date.")
                                 .arg(versionDisplay_.formatInstalledVersion(installedVersion_, installedBuild_));
        }
    }
    logUpdate(result.message);
    emit checkFinished(result);
}

}  // namespace orvelo
