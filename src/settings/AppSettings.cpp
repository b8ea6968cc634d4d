/*
 * Binds each application setting to its key in the user defaults and to the rule that turns the
 * stored value into a usable one. Construction first migrates the store, then creates the
 * settings, and finally hooks the program output setting so that later assignments have side
 * effects. That hook keeps the countdown display and the main window out of the way when program
 * output moves to a display. At launch, the open mode and the two stored project paths together
 * decide which project, if any, is opened.
 */
#include "settings/AppSettings.h"

#include "core/UserDefaults.h"
#include "log/Log.h"
#include "settings/DefaultsMigration.h"
#include "settings/SettingsLoadRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace orvelo {
namespace {

// Without a valid stored mode, the older launch flag decides.
ProjectOpenMode seededProjectOpenMode(const UserDefaults& store) {
    // A true flag becomes `specific`, so someone who had automatic opening on still gets the
    // project at the stored path. The flag has no way to express `mostRecent`, so that mode comes
    // only from a stored mode. The store is read directly here rather than through the
    // `autoOpenEnabled` member, so the result does not depend on the order in which members are
    // initialized.
    return store.boolValue(QStringLiteral("appSettings.autoOpenProject.enabled")) ? ProjectOpenMode::specific
                                                                                  : ProjectOpenMode::off;
}

// Earlier builds used the product's former name as the default prefix.
LoadRule<QString> oscRxPrefixRule(const SettingsLoadRules& rules) {
    // The text rule is built once and captured by value. `rules` itself is not captured, which
    // matters because the public constructor passes a temporary that is gone once construction
    // ends, while the returned rule may be kept longer.
    return [text = rules.text(QStringLiteral("orvelo"))](const QString& key) {
        const QString prefix = text(key);
        // Only an exact, case-sensitive match is replaced. The same word in other capitals, or
        // with anything added, counts as the user's own prefix and stays. The replacement happens
        // whenever the rule runs, so a user who types the former name on purpose gets the current
        // default at the next load.
        return prefix == QLatin1String("brennascope") ? QStringLiteral("orvelo") : prefix;
    };
}

}  // namespace

// The migration runs while the arguments of the delegated constructor are evaluated, so it has
// finished before the base class or any setting exists. Moving it into the constructor body would
// let the settings be created from a store that is not migrated yet.
AppSettings::AppSettings(UserDefaults& store, QObject* parent)
    : AppSettings(store, SettingsLoadRules(runDefaultsMigration(store)), parent) {}

// The key strings are the saved format: changing one orphans the value users have stored under it.
// Members are initialized in the order the class declares them, not in the order of this list. The
// InRange rules take a default besides their limits, while the Clamped ones take limits only. The
// maps given to some enumeration rules accept further stored spellings: "mmssff" loads as `mmss`,
// and both "x2" and "x1_5" load as `x1_25`. The two LTC channel settings cover separate ranges, 1
// to 8 for XLR and 9 to 16 for the other.
AppSettings::AppSettings(UserDefaults& store, const SettingsLoadRules& rules, QObject* parent)
    : SettingsObject(store, parent),
      autoOpenEnabled(*this, QStringLiteral("appSettings.autoOpenProject.enabled"), rules.flag()),
      autoOpenProjectPath(*this, QStringLiteral("appSettings.autoOpenProject.path"), rules.optionalText()),
      projectOpenMode(*this, QStringLiteral("appSettings.autoOpenProject.mode"),
                      rules.enumeration(seededProjectOpenMode(store))),
      lastOpenedProjectPath(*this, QStringLiteral("appSettings.autoOpenProject.lastOpened"), rules.optionalText()),
      uiFontScale(*this, QStringLiteral("appSettings.ui.fontScale"),
                  rules.enumeration(UIFontScale::x1, {{QStringLiteral("x2"), UIFontScale::x1_25},
                                                      {QStringLiteral("x1_5"), UIFontScale::x1_25}})),
      confirmBeforeDelete(*this, QStringLiteral("appSettings.ui.confirmBeforeDelete"), rules.flagWithDefault(true)),
      askBeforeQuitUnsaved(*this, QStringLiteral("appSettings.project.askBeforeQuitUnsaved"),
                           rules.flagWithDefault(true)),
      autoSaveEnabled(*this, QStringLiteral("appSettings.project.autoSaveEnabled"), rules.flagWithDefault(false)),
      autoSaveMinutes(*this, QStringLiteral("appSettings.project.autoSaveMinutes"),
                      rules.integerFromList({1, 5, 10}, 5)),
      preventSleep(*this, QStringLiteral("appSettings.system.preventSleep"), rules.flagWithDefault(true)),
      defaultOutputFormat(*this, QStringLiteral("appSettings.aja.defaultOutputFormat"),
                          rules.enumeration(AJAOutputFormat::uhd2160p2997)),
      selectedOutputStableID(*this, QStringLiteral("appSettings.output.selectedStableID"), rules.text()),
      bmdOutputConnector(*this, QStringLiteral("appSettings.output.bmdConnector"), rules.integer()),
      hideCursorOnExternal(*this, QStringLiteral("appSettings.output.hideCursorOnExternal"),
                           rules.flagWithDefault(true)),
      keyFillEnabled(*this, QStringLiteral("appSettings.output.keyFillEnabled"), rules.flag()),
      keyFillExternal(*this, QStringLiteral("appSettings.output.keyFillExternal"), rules.flagWithDefault(true)),
      outputMode(*this, QStringLiteral("appSettings.aja.outputMode"), rules.enumeration(AJAOutputMode::followSource)),
      idleContent(*this, QStringLiteral("appSettings.aja.idleContent"), rules.enumeration(AJAIdleContent::black)),
      idleImagePath(*this, QStringLiteral("appSettings.aja.idleImagePath"), rules.optionalText()),
      oscEnabled(*this, QStringLiteral("appSettings.osc.enabled"), rules.flag()),
      oscHost(*this, QStringLiteral("appSettings.osc.host"), rules.text(QStringLiteral("127.0.0.1"))),
      oscPort(*this, QStringLiteral("appSettings.osc.port"), rules.integerInRange(1, 65535, 9000)),
      oscAddress(*this, QStringLiteral("appSettings.osc.address"), rules.text(QStringLiteral("/timecode"))),
      oscFormat(*this, QStringLiteral("appSettings.osc.format"),
                rules.enumeration(OSCTimecodeFormat::hhmmss, {{QStringLiteral("hhmmssff"), OSCTimecodeFormat::hhmmss},
                                                              {QStringLiteral("mmssff"), OSCTimecodeFormat::mmss},
                                                              {QStringLiteral("ssff"), OSCTimecodeFormat::seconds}})),
      oscSendRate(*this, QStringLiteral("appSettings.osc.sendRate"), rules.enumeration(OSCSendRate::perFrame)),
      oscSourceAddress(*this, QStringLiteral("appSettings.osc.sourceAddress"), rules.text()),
      oscRxEnabled(*this, QStringLiteral("appSettings.oscrx.enabled"), rules.flag()),
      oscRxPort(*this, QStringLiteral("appSettings.oscrx.port"), rules.integerInRange(1, 65535, 8017)),
      oscRxInterface(*this, QStringLiteral("appSettings.oscrx.interface"), rules.text()),
      oscRxPrefix(*this, QStringLiteral("appSettings.oscrx.prefix"), oscRxPrefixRule(rules)),
      oscStatusEnabled(*this, QStringLiteral("appSettings.oscstatus.enabled"), rules.flag()),
      oscStatusHost(*this, QStringLiteral("appSettings.oscstatus.host"), rules.text(QStringLiteral("127.0.0.1"))),
      oscStatusPort(*this, QStringLiteral("appSettings.oscstatus.port"), rules.integerInRange(1, 65535, 9017)),
      jumpPreset1(*this, QStringLiteral("appSettings.jumpPreset.1"), rules.integerAtLeastOne(60)),
      jumpPreset2(*this, QStringLiteral("appSettings.jumpPreset.2"), rules.integerAtLeastOne(30)),
      jumpPreset3(*this, QStringLiteral("appSettings.jumpPreset.3"), rules.integerAtLeastOne(15)),
      xlrLtcEnabled(*this, QStringLiteral("appSettings.tc.xlrLtcEnabled"), rules.flag()),
      xlrLtcChannel(*this, QStringLiteral("appSettings.tc.xlrLtcChannel"), rules.integerInRange(1, 8, 8)),
      xlrLtcLevelDB(*this, QStringLiteral("appSettings.tc.xlrLtcLevelDB"), rules.realWithDefault(-30, 0, -10)),
      xlrLtcRelativeMode(*this, QStringLiteral("appSettings.tc.xlrLtcRelativeMode"), rules.flag()),
      tcControlEnabled(*this, QStringLiteral("appSettings.tccontrol.enabled"), rules.flag()),
      ltcInputDeviceUID(*this, QStringLiteral("appSettings.tccontrol.inputDeviceUID"), rules.text()),
      ltcInputChannel(*this, QStringLiteral("appSettings.tccontrol.inputChannel"), rules.integerClamped(0, 128)),
      monitorAudioEnabled(*this, QStringLiteral("appSettings.audio.monitorEnabled"), rules.flag()),
      monitorDeviceUID(*this, QStringLiteral("appSettings.audio.monitorDeviceUID"), rules.text()),
      monitorDelayMs(*this, QStringLiteral("appSettings.audio.monitorDelayMs"), rules.realClamped(-500, 500)),
      monitorSampleRate(*this, QStringLiteral("appSettings.audio.monitorSampleRate"), rules.realNotNegative()),
      syncEnabled(*this, QStringLiteral("appSettings.sync.enabled"), rules.flag()),
      syncInterface(*this, QStringLiteral("appSettings.sync.interface"), rules.text()),
      syncFiringEnabled(*this, QStringLiteral("appSettings.sync.firingEnabled"), rules.flagWithDefault(true)),
      syncHoldToConfirm(*this, QStringLiteral("appSettings.sync.holdToConfirm"), rules.flagWithDefault(true)),
      syncShowFolderPath(*this, QStringLiteral("appSettings.sync.showFolderPath"), rules.text()),
      syncRemoteShowFolderPath(*this, QStringLiteral("appSettings.sync.remoteShowFolderPath"), rules.text()),
      syncLeadMs(*this, QStringLiteral("appSettings.sync.leadMs"), rules.realInRange(50, 500, 200)),
      syncBackupDelaySec(*this, QStringLiteral("appSettings.sync.backupDelaySec"), rules.realClamped(0, 30)),
      quantizedPlayStart(*this, QStringLiteral("appSettings.playback.quantizedPlayStart"), rules.flag()),
      deviceAudioEnabled(*this, QStringLiteral("appSettings.audio.deviceEnabled"), rules.flagWithDefault(true)),
      sdiChannelMap(*this, QStringLiteral("appSettings.audio.sdiChannelMap"),
                    rules.channelMap(channel_maps::defaultSDI())),
      monitorChannelMap(*this, QStringLiteral("appSettings.audio.monitorChannelMap"),
                        rules.channelMap(channel_maps::defaultMonitor())),
      countdownFormat(*this, QStringLiteral("appSettings.countdown.format"), rules.text(QStringLiteral("mmss"))),
      countdownShowBookmark(*this, QStringLiteral("appSettings.countdown.showBookmark"), rules.flag()),
      countdownShowClipNames(*this, QStringLiteral("appSettings.countdown.showClipNames"), rules.flag()),
      countdownBaseColor(*this, QStringLiteral("appSettings.countdown.baseColor"), rules.text(QStringLiteral("white"))),
      countdownT1Enabled(*this, QStringLiteral("appSettings.countdown.t1Enabled"), rules.flagWithDefault(true)),
      countdownT1Seconds(*this, QStringLiteral("appSettings.countdown.t1Seconds"), rules.integerAtLeastOne(15)),
      countdownT1Color(*this, QStringLiteral("appSettings.countdown.t1Color"), rules.text(QStringLiteral("orange"))),
      countdownT2Enabled(*this, QStringLiteral("appSettings.countdown.t2Enabled"), rules.flagWithDefault(true)),
      countdownT2Seconds(*this, QStringLiteral("appSettings.countdown.t2Seconds"), rules.integerAtLeastOne(5)),
      countdownT2Color(*this, QStringLiteral("appSettings.countdown.t2Color"), rules.text(QStringLiteral("red"))),
      countdownFloatingEnabled(*this, QStringLiteral("appSettings.countdown.floatingWindow"), rules.flag()),
      countdownDisplayEnabled(*this, QStringLiteral("appSettings.countdown.displayEnabled"), rules.flag()),
      countdownDisplayID(*this, QStringLiteral("appSettings.countdown.displayID"), rules.integer()),
      countdownWebEnabled(*this, QStringLiteral("appSettings.countdown.webEnabled"), rules.flag()),
      countdownWebPort(*this, QStringLiteral("appSettings.countdown.webPort"), rules.integerInRange(1024, 65535, 8181)),
      countdownWebInterface(*this, QStringLiteral("appSettings.countdown.webInterface"), rules.text()),
      countdownBMDEnabled(*this, QStringLiteral("appSettings.countdown.bmdEnabled"), rules.flag()),
      countdownBMDSubDevice(*this, QStringLiteral("appSettings.countdown.bmdSubDevice"), rules.text()),
      countdownBMDUse5994(*this, QStringLiteral("appSettings.countdown.bmdUse5994"), rules.flag()),
      countdownCurrentColor(*this, QStringLiteral("appSettings.countdown.currentColor"),
                            rules.text(QStringLiteral("gray"))),
      countdownCurrentSize(*this, QStringLiteral("appSettings.countdown.currentSize"), rules.integerAtLeastOne(16)),
      countdownNextColor(*this, QStringLiteral("appSettings.countdown.nextColor"), rules.text(QStringLiteral("gray"))),
      countdownNextSize(*this, QStringLiteral("appSettings.countdown.nextSize"), rules.integerAtLeastOne(16)),
      countdownBookmarkColor(*this, QStringLiteral("appSettings.countdown.bookmarkColor"),
                             rules.text(QStringLiteral("white"))),
      countdownBookmarkSize(*this, QStringLiteral("appSettings.countdown.bookmarkSize"), rules.integerAtLeastOne(20)),
      countdownDigitsSize(*this, QStringLiteral("appSettings.countdown.digitsSize"), rules.integerAtLeastOne(100)),
      autoPlayOnLoad(*this, QStringLiteral("appSettings.playback.autoPlayOnLoad"), rules.flag()),
      embedSDITimecode(*this, QStringLiteral("appSettings.tc.embedSDI"), rules.flagWithDefault(true)),
      sdiTimecodeAbsoluteMode(*this, QStringLiteral("appSettings.tc.sdiAbsolute"), rules.flag()),
      outputLTC(*this, QStringLiteral("appSettings.tc.outputLTC"), rules.flag()),
      ltcAbsoluteMode(*this, QStringLiteral("appSettings.tc.ltcAbsolute"), rules.flag()),
      ltcChannel(*this, QStringLiteral("appSettings.tc.ltcChannel"), rules.integerInRange(9, 16, 16)),
      ltcLevelDB(*this, QStringLiteral("appSettings.tc.ltcLevelDB"), rules.realWithDefault(-30, 0, -6)),
      analogLTCAbsoluteMode(*this, QStringLiteral("appSettings.tc.analogLTCAbsolute"), rules.flagWithDefault(true)),
      ramBufferFrames(*this, QStringLiteral("appSettings.playback.ramBufferFrames"), rules.integerInRange(4, 64, 30)) {
    // Installed in the body, when all settings exist: the handler reads and writes
    // `countdownDisplayID`, and creating the output setting from its stored value must not count
    // as the user moving the output. A countdown display saved earlier therefore survives a
    // restart. The hook passes the previous value along because the setting already holds the new
    // one by then.
    selectedOutputStableID.setAfterAssign([this](const QString& previous) { programOutputAssigned(previous); });
}

// Reacts to an assignment of the program output in two independent steps: it clears the countdown
// display, then asks for the main window to be moved out of the way. The countdown is cleared
// whichever display was chosen, since the two identifiers are not compared. It can be entered on a
// thread other than the main one, which is why the second step checks where it runs.
void AppSettings::programOutputAssigned(const QString& previous) {
    const QString current = selectedOutputStableID.value();
    // Assigning the same output again must change nothing, or a countdown display picked after the
    // output would be lost. Going from "display:1" to "display:2" continues; going to an empty id
    // or to an output without the "display:" prefix stops here, as neither covers a screen.
    if (current == previous || !current.startsWith(QLatin1String("display:"))) return;
    // 0 stands for no countdown display. Testing for it first avoids a log line about a reset that
    // changes nothing.
    if (countdownDisplayID.value() != 0) {
        log::line("COUNTDOWN-DISPLAY",
                  QStringLiteral("program output moved to %1 — countdown display reset to Not selected")
                      .arg(current)
                      .toStdString());
        countdownDisplayID.set(0);
    }
    // The rescue is optional. It is tested only after the countdown step, so the countdown display
    // is reset even when no rescue has been set.
    if (!mainWindowRescue_) return;
    auto* app = QCoreApplication::instance();
    // The rescue deals with a window, which belongs to the application's thread. Already on that
    // thread it runs at once, before the assignment returns to its caller; from another thread it
    // is queued and runs later. Without an application object there is no event loop to queue it
    // on, so it is called in place. The queued call keeps its own copy of the function, so
    // replacing the member afterwards does not alter a call already on its way.
    if (!app || QThread::currentThread() == app->thread())
        mainWindowRescue_();
    else
        QMetaObject::invokeMethod(app, mainWindowRescue_, Qt::QueuedConnection);
}

// Picks one candidate path by mode, then checks it against the file system at the moment of the
// call. Nothing is returned for the mode `off`, for a path that is unset or empty, and for a file
// that is not there. The stored path is left untouched in that last case, so a project on a drive
// that is missing today can open again at a later launch.
std::optional<QString> AppSettings::resolvedProjectToOpenOnLaunch() const {
    std::optional<QString> candidate;
    // There is no default branch, so a compiler can warn when a new mode has no case here. A value
    // that matches none leaves the candidate unset, and nothing is opened.
    switch (projectOpenMode.value()) {
    case ProjectOpenMode::off: return std::nullopt;
    // The two modes do not back each other up: when the specific project is missing, the most
    // recent one is not tried in its place.
    case ProjectOpenMode::specific: candidate = autoOpenProjectPath.value(); break;
    case ProjectOpenMode::mostRecent: candidate = lastOpenedProjectPath.value(); break;
    }
    // The order matters: the optional must be known to hold a value before it is dereferenced. The
    // existence test is also true for a directory and false for a link whose target is gone;
    // whether the file is a readable project is not checked here.
    if (!candidate || candidate->isEmpty() || !QFileInfo::exists(*candidate)) return std::nullopt;
    return candidate;
}

}  // namespace orvelo
