/*
 * Turns a list of changed setting keys into hook calls by key prefix. The groups are tested one
 * after another and independently, so one list can fire several hooks, each at most once however
 * many of its keys are present.
 */
#include "mainwindow/window/AppliedSettingsKeys.h"

#include "mainwindow/window/WindowControlHooks.h"

#include <algorithm>
#include <initializer_list>

namespace orvelo {
namespace {

bool anyBeginsWith(const QStringList& keys, std::initializer_list<const char*> prefixes) {
    return std::any_of(keys.begin(), keys.end(), [&](const QString& key) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const char* prefix) { return key.startsWith(QLatin1String(prefix)); });
    });
}

// A hook left unset is skipped, because calling an empty std::function throws.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

void dispatchAppliedKeys(const QStringList& keys, const WindowControlHooks& hooks) {
    if (anyBeginsWith(keys, {"appSettings.oscrx."})) call(hooks.reconfigureOSCReceiver);
    // The trailing dot keeps the groups apart: "appSettings.oscrx.x" does not begin with
    // "appSettings.osc.".
    if (anyBeginsWith(keys, {"appSettings.osc.", "appSettings.oscstatus."})) call(hooks.reconfigureOSCSender);
    if (anyBeginsWith(keys, {"appSettings.tc."})) call(hooks.pushTimecodeSettings);
    if (anyBeginsWith(keys, {"appSettings.audio."})) call(hooks.applyAudioRouting);
}

}  // namespace orvelo
