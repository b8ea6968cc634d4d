/*
 * Turns the data of a playlist item into the short texts its row shows. The functions keep no
 * state and can be called in any order. Both time formats share one clamping step and differ only
 * in how they split the seconds, while the badge test and its help text check the same fields. An
 * empty result means there is nothing to show.
 */
#include "mainwindow/playlist/PlaylistRowText.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

// 99 * 3600 + 59 * 60 + 59, the last second that fits two digits of hours.
constexpr double kLongestTime = 359999.0;

// Whole seconds of a shown time: not finite counts as 0, clamped to the longest time.
long long shownWholeSeconds(double seconds) {
    // This has to come before the clamp: NaN would pass through std::clamp, and casting it to an
    // integer is undefined. The cast below cuts fractions off, so 59.9 shows as 59.
    if (!std::isfinite(seconds)) return 0;
    return static_cast<long long>(std::clamp(seconds, 0.0, kLongestTime));
}

QString transitionName(TransitionType type) {
    switch (type) {
    case TransitionType::crossfade: return QStringLiteral("Cross-fade");
    case TransitionType::slide: return QStringLiteral("Slide");
    case TransitionType::dipToColor: return QStringLiteral("Dip through color");
    case TransitionType::wipe: return QStringLiteral("Wipe");
    case TransitionType::none: break;
    }
    return {};
}

// Decides by the path's extension alone, in lower case, and not by the item's kind.
bool isStillByExtension(const PlaylistItem& item) {
    return PlaylistItem::stillImageExtensions().contains(pathExtension(item.url.path()).toLower());
}

}  // namespace

// 3725 seconds give 3725 / 60 = 62 and a remainder of 5, so "62:05".
QString formatDuration(double seconds) {
    const long long s = shownWholeSeconds(seconds);
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

QString formatTime(double seconds) {
    const long long s = shownWholeSeconds(seconds);
    // 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds, so "1:02:05".
    if (s >= 3600) return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
    return QString::asprintf("%lld:%02lld", s % 3600 / 60, s % 60);
}

QString audioFormatLabel(const VideoFileInfo& info) {
    if (info.audioChannels < 1) return QStringLiteral("AUDIO");
    QString label = QString::number(info.audioChannels) + QStringLiteral(" ch");
    // Dividing by 1000.0 keeps the decimal: 44100 becomes "44.1k".
    if (info.audioSampleRate > 0) label += QString::asprintf(" · %.1fk", info.audioSampleRate / 1000.0);
    return label;
}

QString folderMemberCountText(int count) {
    return count == 1 ? QStringLiteral("1 clip") : QString::number(count) + QStringLiteral(" clips");
}

QString clipFormatText(const PlaylistItem& item) {
    if (item.isAudioItem()) return audioFormatLabel(item.fileInfo);
    // Both sides must be known; a web page with a width but no height still reads "Web".
    const bool webWithoutSize =
        item.kind == PlaylistItemKind::web && !(item.fileInfo.width > 0 && item.fileInfo.height > 0);
    if (webWithoutSize) return QStringLiteral("Web");
    return QString::asprintf("%dx%d", item.fileInfo.width, item.fileInfo.height);
}

QString clipRateText(const PlaylistItem& item) {
    if (isStillByExtension(item) || item.kind == PlaylistItemKind::web || item.isAudioItem()) return {};
    return QString::asprintf("@%.2f", item.fileInfo.frameRate);
}

// 0.426 becomes 42.6 and then "43%". The fraction is not clamped, so the caller keeps it between 0
// and 1.
QString transcodePercentText(double fraction) {
    return QString::number(static_cast<long long>(std::round(fraction * 100.0))) + QLatin1Char('%');
}

// Tests the same three conditions as transitionBadgeHelp(), so a shown badge has a help text.
// Change both together.
bool hasTransitionBadge(const PlaylistItem& item) {
    return item.transitionType != TransitionType::none || item.ftbInSeconds > 0 || item.ftbOutSeconds > 0;
}

// A cross-fade of 1.5 s on a row that does not loop, with a 2 s fade out, reads "Cross-fade into
// the next clip — 1.5 s; fade to black 2 s".
QString transitionBadgeHelp(const PlaylistItem& item) {
    QStringList parts;
    if (item.transitionType != TransitionType::none) {
        // A web page is described as leading into the next clip even when its loop flag is set.
        const bool intoItself = item.isLooping && item.kind != PlaylistItemKind::web;
        parts << transitionName(item.transitionType) + QStringLiteral(" into ") +
                     (intoItself ? QStringLiteral("its own start") : QStringLiteral("the next clip")) +
                     QStringLiteral(" — ") + QString::asprintf("%.2g", item.transitionSeconds) + QStringLiteral(" s");
    }
    if (item.ftbInSeconds > 0) parts << QString::asprintf("fade from black %g s", item.ftbInSeconds);
    if (item.ftbOutSeconds > 0) parts << QString::asprintf("fade to black %g s", item.ftbOutSeconds);
    return parts.join(QStringLiteral("; "));
}

// The flags are tested independently, so a looping row with autoplayNext carries both "[Loop]" and
// "[Next]".
QStringList stateBadges(const PlaylistItem& item) {
    QStringList badges;
    if (item.isLooping) badges << QStringLiteral("[Loop]");
    if (item.autoplayNext) badges << QStringLiteral("[Next]");
    if (item.autoplayFirst) badges << QStringLiteral("[Jump]");
    return badges;
}

}  // namespace orvelo
