#pragma once

// The shared state of conversions to ProRes that the playlist rows show: whether a job
// runs, which row it converts, how far it got, and which rows finished recently (their
// badge stays until the operator's next action clears it). Main thread.

#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

namespace orvelo {

// Not built yet: no conversion job runs; the state changes only through the setters below.
class TranscodeManager final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRunning() const { return isRunning_; }
    const std::optional<QUuid>& currentItemID() const { return currentItemID_; }
    // 0…1 of the running conversion.
    double currentProgress() const { return currentProgress_; }
    const QSet<QUuid>& recentlyCompletedIDs() const { return recentlyCompletedIDs_; }

    // A job starts converting the row, reports its progress, and finishes (success adds the
    // row to the recently completed ones).
    void beginConverting(const QUuid& itemID);
    void setProgress(double fraction);
    void finishConverting(bool succeeded);
    void clearCompletedBadges();

signals:
    void changed();

private:
    bool isRunning_ = false;
    std::optional<QUuid> currentItemID_;
    double currentProgress_ = 0.0;
    QSet<QUuid> recentlyCompletedIDs_;
};

}  // namespace orvelo
