#pragma once

// Holds off display and system sleep while the "prevent sleep" setting is on, and logs
// each change of that state once.

#include <QMetaObject>
#include <QObject>

namespace orvelo {

class AppSettings;
class SleepInhibitor;

class SleepPreventer : public QObject {
    Q_OBJECT
public:
    SleepPreventer(AppSettings& settings, SleepInhibitor& inhibitor, QObject* parent = nullptr);

    // Applies the current setting at once, then follows its changes.
    void start();
    bool isPreventing() const { return preventing_; }

private:
    void apply(bool preventSleep);

    AppSettings& settings_;
    SleepInhibitor& inhibitor_;
    bool preventing_ = false;
    QMetaObject::Connection subscription_;
};

}  // namespace orvelo
