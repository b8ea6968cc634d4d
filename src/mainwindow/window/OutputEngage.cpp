/*
 * Brings the selected output up, re-engages it, and lets it go at exit or when its display
 * disappears. Settings flow one way into the player, ahead of the attach, and both launch and
 * re-engagement share that path. Launch also hands the Settings window closures over the same
 * player, through which it can ask about formats and reference lock or start a re-engagement.
 * Display outputs are recognised by their identifier prefix, which decides the output mode and
 * lets a screen change be matched to the programme display.
 */
#include "mainwindow/window/OutputEngage.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "ui/ScreenProvider.h"

#include <algorithm>

namespace orvelo {
namespace {

const QString kDisplayPrefix = QStringLiteral("display:");

// An external display always follows the source: it shows each clip at its own raster.
AJAOutputMode effectiveOutputMode(const AppSettings& settings) {
    if (settings.selectedOutputStableID.value().startsWith(kDisplayPrefix)) return AJAOutputMode::followSource;
    return settings.outputMode.value();
}

}  // namespace

// The settings are read but not written: a substitute format goes to the player alone, so the
// stored choice is tried afresh at the next engagement.
bool engageOutputDevice(VideoPlayer& player, const AppSettings& settings) {
    const AJAOutputFormat format = settings.defaultOutputFormat.value();
    player.setDefaultOutputFormat(format);
    player.setAJAOutputMode(effectiveOutputMode(settings));
    player.setIdleContent(settings.idleContent.value());
    player.setIdleImagePath(settings.idleImagePath.value().value_or(QString()));
    const bool attached = player.initializeAJADevice();
    // What the device lists is known only now; a format it lacks would leave it without a picture.
    if (attached && player.listedOutputFormat(format) != format) player.setDefaultOutputFormat(format);
    return attached;
}

void initializeOutputDevice(VideoPlayer& player, PlaylistManager& playlist, const AppSettings& settings,
                            SettingsNavigation& navigation) {
    // A failure does not return early, because the handlers below must be installed for the
    // Settings window to engage a device later.
    if (!engageOutputDevice(player, settings)) {
        const std::optional<QString> reason = player.lastAJAError();
        const QString text = reason && !reason->isEmpty() ? *reason : QStringLiteral("unknown reason");
        log::line("DEVICE-INIT", "no output device at launch: " + text.toStdString());
    }
    // These closures hold references, so the player, the playlist and the settings must outlive
    // the navigation object's use of them.
    navigation.deviceFormatSupportHandler = [&player](int width, int height, double fps) {
        return player.deviceSupportsOutputFormat(width, height, fps);
    };
    navigation.referenceLockCheckHandler = [&player](double fps) {
        const VideoPlayer::ReferenceLock lock = player.referenceLockCheck(fps);
        return std::pair<int, double>(lock.status, lock.refFps);
    };
    navigation.clipOnOutputHandler = [&player] { return player.isFileLoaded(); };
    navigation.reEngageDeviceHandler = [&player, &playlist, &settings] {
        return reEngageOutputDevice(player, playlist, settings);
    };
}

bool reEngageOutputDevice(VideoPlayer& player, PlaylistManager& playlist, const AppSettings& settings) {
    // The output left behind goes first: unloading and the format, mode and idle picture
    // applied below would otherwise re-configure a device that is about to be let go.
    player.shutdownAJADevice();
    player.unloadFile();
    // The device is engaged again on an engine that holds nothing.
    player.waitForClipWork();
    // The engine now holds no clip, so no row may stay current or selected. This is not undone if
    // the engagement below fails.
    playlist.setCurrentIndex(-1);
    playlist.setSelectedIndex(-1);
    playlist.setSelectedIndices({});
    if (engageOutputDevice(player, settings)) return true;
    const std::optional<QString> reason = player.lastAJAError();
    if (reason && !reason->isEmpty())
        player.setErrorMessage(QStringLiteral("Couldn't engage the output device: ") + *reason);
    return false;
}

void releaseOutputAtTermination(VideoPlayer& player, OSCReceiver& receiver) {
    log::line("APP-LIFECYCLE", "willTerminate — releasing AJA device lease");
    player.shutdownAJADevice();
    receiver.stop();
}

std::optional<quint32> programmeDisplayNumber(const QString& outputStableID) {
    if (!outputStableID.startsWith(kDisplayPrefix)) return std::nullopt;
    const QString digits = outputStableID.mid(kDisplayPrefix.size());
    // The digit check comes before the conversion because toUInt alone would also take a sign or
    // surrounding spaces, as in "display:+5".
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    // Digits can still overflow: "display:4294967295" gives a number, while "display:4294967296"
    // clears ok and gives none.
    const quint32 number = digits.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

bool handleProgrammeDisplayLoss(VideoPlayer& player, AppSettings& settings, const ScreenProvider& screens) {
    const std::optional<quint32> number = programmeDisplayNumber(settings.selectedOutputStableID.value());
    if (!number) return false;
    const QList<ScreenInfo> connected = screens.connectedScreens();
    // With "display:3" selected and screens 1 and 3 connected nothing changes; with screen 1 alone
    // the output is given up.
    if (std::any_of(connected.begin(), connected.end(),
                    [&](const ScreenInfo& screen) { return screen.displayNumber == *number; }))
        return false;
    log::line("OUTPUT", log::format("program display %u disconnected — output → None", *number));
    // The choice is dropped from the settings as well, so a later engagement does not go looking
    // for the missing display.
    settings.selectedOutputStableID.set(QString());
    player.shutdownAJADevice();
    return true;
}

}  // namespace orvelo
