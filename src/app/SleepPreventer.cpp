/*
 * Turns the preventSleep setting into hold() and release() calls on the inhibitor. The value at
 * start and later changes both pass through apply(), which compares them with preventing_, so a
 * repeated value neither calls the inhibitor nor logs.
 */
#include "app/SleepPreventer.h"

#include "app/SleepInhibitor.h"
#include "log/Log.h"
#include "settings/AppSettings.h"

namespace orvelo {
namespace {
const QString kReason = QStringLiteral("ORVELO keeps the display awake during playout");
}

SleepPreventer::SleepPreventer(AppSettings& settings, SleepInhibitor& inhibitor, QObject* parent)
    : QObject(parent), settings_(settings), inhibitor_(inhibitor) {}

void SleepPreventer::start() {
    apply(settings_.preventSleep.value());
    // Without this, a second start() would leave two subscriptions. On the first call the
    // connection is empty and nothing happens.
    disconnect(subscription_);
    subscription_ = connect(&settings_.preventSleep, &SettingBase::changed, this,
                            [this] { apply(settings_.preventSleep.value()); });
}

void SleepPreventer::apply(bool preventSleep) {
    if (preventSleep && !preventing_) {
        inhibitor_.hold(kReason);
        preventing_ = true;
        log::line("POWER", "Sleep/screensaver prevention ON");
    } else if (!preventSleep && preventing_) {
        inhibitor_.release();
        preventing_ = false;
        log::line("POWER", "Sleep/screensaver prevention OFF");
    }
}

}  // namespace orvelo
