/*
 * Brings a settings store to version 2 before settings are loaded from it. If a marker key shows
 * that an earlier build wrote the store, that build's defaults are filled in where no value
 * exists; without a marker, only the version number is written.
 */
#include "settings/DefaultsMigration.h"

#include "core/UserDefaults.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <utility>

namespace orvelo {
namespace {

const QString kVersionKey = QStringLiteral("appSettings.defaultsVersion");
constexpr qint64 kCurrentVersion = 2;

bool writtenByEarlierBuild(const UserDefaults& store) {
    const std::array markers{QStringLiteral("appSettings.output.selectedStableID"),
                             QStringLiteral("appSettings.autoOpenProject.lastOpened"),
                             QStringLiteral("appSettings.ui.confirmBeforeDelete")};
    return std::any_of(markers.begin(), markers.end(), [&](const QString& key) { return store.contains(key); });
}

}  // namespace

const UserDefaults& runDefaultsMigration(UserDefaults& store) {
    // A store already at version 2 or above is left untouched, so a higher number is not lowered.
    if (store.integerValue(kVersionKey) >= kCurrentVersion) return store;
    if (writtenByEarlierBuild(store)) {
        // The defaults that earlier builds used for these settings.
        const std::array<std::pair<QString, QVariant>, 7> earlierDefaults{{
            {QStringLiteral("appSettings.system.preventSleep"), false},
            {QStringLiteral("appSettings.playback.ramBufferFrames"), qlonglong(16)},
            {QStringLiteral("appSettings.countdown.t1Enabled"), false},
            {QStringLiteral("appSettings.countdown.t2Enabled"), false},
            {QStringLiteral("appSettings.countdown.format"), QStringLiteral("hhmmss")},
            {QStringLiteral("appSettings.audio.deviceEnabled"), true},
            {QStringLiteral("appSettings.tc.analogLTCAbsolute"), false},
        }};
        // Stored values win: a saved ramBufferFrames of 32 stays, a missing one becomes 16.
        for (const auto& [key, value] : earlierDefaults)
            if (!store.contains(key)) store.setValue(key, value);
    }
    // Written last, so a run that stops earlier is repeated at the next start.
    store.setInteger(kVersionKey, kCurrentVersion);
    return store;
}

}  // namespace orvelo
