/*
 * Hands the output settings to the player and then attaches the device. The launch variant goes
 * through the same sequence and turns a failure into a log line, so its caller gets no result.
 */
#include "app/OutputBringUp.h"

#include "log/Log.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

namespace orvelo {
namespace {

// An external display always follows the source: it shows each clip at its own raster.
AJAOutputMode effectiveOutputMode(const AppSettings& settings) {
    // The stored mode is left untouched, so it applies again once another kind of output is
    // selected.
    if (settings.selectedOutputStableID.value().startsWith(QStringLiteral("display:")))
        return AJAOutputMode::followSource;
    return settings.outputMode.value();
}

}  // namespace

bool engageOutputDevice(VideoPlayer& player, const AppSettings& settings) {
    // These four setters must stay ahead of initializeAJADevice(), or the device would come up
    // before the player has the settings. An unset idle image path is passed as an empty string.
    player.setDefaultOutputFormat(settings.defaultOutputFormat.value());
    player.setAJAOutputMode(effectiveOutputMode(settings));
    player.setIdleContent(settings.idleContent.value());
    player.setIdleImagePath(settings.idleImagePath.value().value_or(QString()));
    return player.initializeAJADevice();
}

void engageOutputAtLaunch(VideoPlayer& player, const AppSettings& settings) {
    if (engageOutputDevice(player, settings)) return;
    const std::optional<QString> reason = player.lastAJAError();
    // A missing reason and an empty one are logged alike.
    const QString text = reason && !reason->isEmpty() ? *reason : QStringLiteral("unknown reason");
    log::line("DEVICE-INIT", "no output device at launch: " + text.toStdString());
}

}  // namespace orvelo
