#pragma once

// The application's update checker. It reads a feed address from the user defaults
// ("updater.feedURL"); the feed is a JSON object {"version": "1.4", "build": "166",
// "url": "<download page>"}. Without a feed address update checks are off: a check says
// so and does nothing else. It never downloads or installs anything.

#include "core/AppTime.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvelo {

class UpdateVersionDisplay;
class UserDefaults;

struct UpdateCheckResult {
    bool userInitiated = false;
    bool updateAvailable = false;
    // What to tell the operator: the outcome with both version labels, or the failure.
    QString message;
    QUrl downloadPage;
};

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static const QString& feedKey();
    static const QString& lastCheckTimeKey();
    // Start-up: a stale check time must not hold back the first check of this run.
    static void forgetLastCheckTime(UserDefaults& store);

    // The version display writes the version texts of the results.
    UpdateChecker(UserDefaults& store, const UpdateVersionDisplay& versionDisplay, QString installedVersion,
                  QString installedBuild, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Automatic checks run in the background once a day while on.
    void setAutomaticallyChecksForUpdates(bool enabled);
    bool automaticallyChecksForUpdates() const { return automaticChecks_; }

    void checkForUpdates();              // asked for by the operator
    void checkForUpdatesInBackground();  // reported in the log only

signals:
    void checkStarted(bool userInitiated);
    void checkFinished(const UpdateCheckResult& result);

private:
    void check(bool userInitiated);
    void finish(QNetworkReply* reply, bool userInitiated);
    void scheduleAutomaticCheck();

    UserDefaults& store_;
    const UpdateVersionDisplay& versionDisplay_;
    const QString installedVersion_;
    const QString installedBuild_;
    QNetworkAccessManager* network_;
    bool automaticChecks_ = false;
    std::optional<Scheduler::TaskId> automaticCheck_;
};

}  // namespace orvelo
