/*
 * Brings this machine's output settings in line with a snapshot from the peer. `apply` moves the
 * work to the main thread, where `applyOnMainThread` first settles which device kind will be in
 * use, then writes the settings, and last selects a new output and re-engages it. The kind has to
 * come first because it decides whether 8K and key and fill are taken over.
 */
#include "sync/parity/OutputParity.h"

#include "core/ThreadHandOff.h"
#include "log/Log.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"

#include <QThread>

namespace orvelo::OutputParity {
namespace {

template <typename T>
void setIfDifferent(Setting<T>& setting, const T& value) {
    if (setting.value() != value) setting.set(value);
}

// A text this machine does not know leaves the setting alone.
template <typename E>
void setIfKnownAndDifferent(Setting<E>& setting, const QString& text) {
    if (const auto value = fromRawValue<E>(text)) setIfDifferent(setting, *value);
}

// The tests run left to right, so a missing navigation or an unset handler counts as not ready and
// nothing is called.
bool reEngage(const SettingsNavigation* navigation) {
    return navigation && navigation->reEngageDeviceHandler && navigation->reEngageDeviceHandler();
}

void applyOnMainThread(const SyncMessage::OutputSettingsSnapshot& snapshot, const QString& localKind,
                       const ApplyServices& services) {
    AppSettings& settings = *services.settings;

    // Stays empty when the kinds agree or no local output fits; then neither the selection nor the
    // re-engaging below happens. With "aja" here and "bmd" on the peer, a listed DeckLink makes
    // `effectiveKind` "bmd"; without one it stays "aja", and 8K and key and fill are left alone.
    std::optional<QString> target;
    QString effectiveKind = localKind;
    if (snapshot.kind != localKind) {
        target = localTarget(snapshot, services.outputs);
        if (target) {
            effectiveKind = snapshot.kind;
        } else {
            log::line("SYNC",
                      log::format("output device type differs (%s here, %s on the peer) — no %s target on this "
                                  "machine, keeping %s",
                                  qUtf8Printable(localKind), log::outsideText(snapshot.kind.toStdString()).c_str(),
                                  log::outsideText(kindLabel(snapshot.kind).toStdString()).c_str(),
                                  qUtf8Printable(localKind)));
        }
    }

    // 8K leaves only through a DeckLink: elsewhere the format stays as it is.
    if (const auto format = fromRawValue<AJAOutputFormat>(snapshot.format);
        format && (!isEightKFormat(snapshot.format) || effectiveKind == kDeckLinkKind))
        setIfDifferent(settings.defaultOutputFormat, *format);
    setIfKnownAndDifferent(settings.outputMode, snapshot.mode);
    setIfKnownAndDifferent(settings.idleContent, snapshot.idle);
    // Both must be DeckLink: a DeckLink kept because the peer's kind has no output here must not
    // take that peer's key and fill values.
    if (effectiveKind == kDeckLinkKind && snapshot.kind == kDeckLinkKind) {
        setIfDifferent(settings.keyFillEnabled, snapshot.keyFill);
        setIfDifferent(settings.keyFillExternal, snapshot.keyFillExternal);
    }

    // Last, so that re-engaging brings the new output up with the settings written above.
    if (target) {
        log::line("SYNC",
                  log::format("output device type %s → %s: selecting %s and re-engaging", qUtf8Printable(localKind),
                              log::outsideText(snapshot.kind.toStdString()).c_str(), qUtf8Printable(*target)));
        settings.selectedOutputStableID.set(*target);
        log::line("SYNC", log::format("re-engage after device-type match: %s",
                                      reEngage(services.navigation) ? "ready" : "not ready"));
    }
    log::line("SYNC", log::format("output settings matched to peer: %s",
                                  log::outsideText(label(snapshot).toStdString()).c_str()));
}

}  // namespace

void apply(const SyncMessage::OutputSettingsSnapshot& snapshot, const QString& localKind,
           const ApplyServices& services) {
    if (QThread::currentThread() != services.mainThread->thread()) {
        // Captured by value because the caller's snapshot and text may be gone when this runs.
        // `services` is copied as pointers, so the settings and navigation must outlive the posted
        // call.
        services.mainThread->post(
            [snapshot, localKind, services] { applyOnMainThread(snapshot, localKind, services); });
        return;
    }
    applyOnMainThread(snapshot, localKind, services);
}

}  // namespace orvelo::OutputParity
