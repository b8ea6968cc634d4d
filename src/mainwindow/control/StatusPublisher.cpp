/*
 * Two repeating timers feed the playing row's state to the outside. One sends the remaining time
 * as an OSC message at the configured rate; the other works out the playhead window, the next row
 * and the next bookmark once and hands the same figures to the countdown and to the OSC status.
 * The last status and playlist texts are kept between ticks, so an unchanged text goes out again
 * only when the shared tick counter reaches a repeat.
 */
#include "mainwindow/control/StatusPublisher.h"

#include "countdown/CountdownEngine.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/control/RemainingTime.h"
#include "mainwindow/control/StatusJson.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCSender.h"
#include "settings/AppSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

constexpr double kFramesPerSecondWithoutClip = 30.0;
// Only fills the rate argument when there is no clip; the document for that case is built without
// dividing by it.
constexpr double kStatusRateWithoutClip = 25.0;
// The status repeats an unchanged document every tenth tick (once a second) and the
// playlist every fiftieth (every 5 s).
constexpr std::int64_t kStatusRepeatTicks = 10;
// Has to stay a multiple of kStatusRepeatTicks, because the playlist is looked at only on those
// ticks: a value of 55 would be met only every 110 ticks.
constexpr std::int64_t kPlaylistRepeatTicks = 50;

// Halves away from zero.
double roundedTo(double value, double scale) { return std::round(value * scale) / scale; }

// Truncated, so that a second holds the whole count of ticks.
std::chrono::nanoseconds perSecond(double count) {
    // For 30 per second this gives 33,333,333 ns; thirty of them make 999,999,990 ns and fit into
    // the second, which rounding up would exceed.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / count));
}

}  // namespace

StatusPublisher::StatusPublisher(TransportContext context, StatusSenders senders, CountdownEngine& countdown)
    : context_(context), senders_(senders), countdown_(countdown) {}

// The interval is worked out here once and stays fixed while the timer runs, so a new send rate or
// a row with another frame rate takes effect only when this is called again.
void StatusPublisher::startOSCTimer() {
    stopOSCTimer();
    oscTimer_.start(intervalFor(context_.settings.oscSendRate.value(), context_.playlist.currentItem()),
                    [this] { sendOSCTimecodeIfEnabled(); });
    countdownTimer_.start(kCountdownInterval, [this] { publishCountdownState(); });
}

void StatusPublisher::stopOSCTimer() {
    oscTimer_.stop();
    countdownTimer_.stop();
}

std::chrono::nanoseconds StatusPublisher::intervalFor(OSCSendRate rate, const std::optional<PlaylistItem>& current) {
    switch (rate) {
    case OSCSendRate::perFrame: {
        const double fps = current ? current->fileInfo.frameRate : kFramesPerSecondWithoutClip;
        // NaN is tested first because std::max(fps, 1.0) would return the NaN. The floor of 1 also
        // keeps a zero rate out of the division in perSecond.
        return perSecond(std::isnan(fps) ? 1.0 : std::max(fps, 1.0));
    }
    case OSCSendRate::hz10: return perSecond(10);
    case OSCSendRate::hz30: return perSecond(30);
    case OSCSendRate::hz60: return perSecond(60);
    case OSCSendRate::hz120: return perSecond(120);
    }
    return perSecond(10);
}

void StatusPublisher::sendOSCTimecodeIfEnabled() {
    const AppSettings& settings = context_.settings;
    if (!settings.oscEnabled.value() || !senders_.timecode.hasConnection()) return;
    const QString address = settings.oscAddress.value();
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || address.isEmpty()) return;
    const std::optional<PlayheadWindow> window = playheadWindow(*row, context_.state.scrubFrame());
    if (!window) return;
    // A NaN frame rate passes through this max unchanged; formatOSCRemaining then counts it as 1.
    senders_.timecode.send(address, formatOSCRemaining(window->framesLeft(), std::max(row->fileInfo.frameRate, 1.0),
                                                       settings.oscFormat.value()));
}

void StatusPublisher::publishCountdownState() {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    // Without a row or a loaded file, both outputs get an explicit empty state, so the figures of
    // the last clip do not linger.
    if (!row || !context_.player.isFileLoaded()) {
        countdown_.publish(false, false, 0, 0.0, {}, {}, std::nullopt, std::nullopt);
        sendOSCStatus(std::nullopt, 0, kStatusRateWithoutClip, std::nullopt);
        return;
    }
    const std::optional<PlayheadWindow> window = playheadWindow(*row, context_.state.scrubFrame());
    // Skipping the tick leaves the countdown as it was and does not advance the status counter.
    if (!window) return;
    const double fps = std::isnan(row->fileInfo.frameRate) ? 1.0 : std::max(row->fileInfo.frameRate, 1.0);
    const std::optional<int> next = nextRowIndex();
    const QString nextName =
        next ? context_.playlist.items()[*next].displayName + countdownMarker(context_.playlist.items()[*next])
             : QString();
    // Measured from the playhead itself, not from the window's start, so a bookmark that lies
    // before the IN point still counts.
    const std::optional<NextBookmark> bookmark = nextBookmark(*row, window->current);
    countdown_.publish(true, context_.player.playbackState().isPlaying, window->framesLeft(), fps,
                       row->displayName + countdownMarker(*row), nextName,
                       bookmark ? std::optional(bookmark->name) : std::nullopt,
                       bookmark ? std::optional(bookmark->frames) : std::nullopt);
    sendOSCStatus(row, window->framesLeft(), fps, bookmark);
}

// Finds the nearest bookmark strictly after the playhead in one scan, so the list need not be
// sorted. With bookmarks at 300, 120 and 50 and the playhead at 50, the result is the one at 120
// with 70 frames to go. Of two on the same frame, the first in the list wins.
std::optional<StatusPublisher::NextBookmark> StatusPublisher::nextBookmark(const PlaylistItem& row,
                                                                           std::int64_t current) {
    const TimecodeBookmark* best = nullptr;
    for (const TimecodeBookmark& bookmark : row.bookmarks)
        if (bookmark.frame > current && (!best || bookmark.frame < best->frame)) best = &bookmark;
    if (!best) return std::nullopt;
    return NextBookmark{best->note.isEmpty() ? QStringLiteral("Bookmark") : best->note, best->frame - current};
}

// The follow target takes precedence, and the next clip is asked for only when there is none. A
// target that names no row gives no result and does not fall back to the next clip. Callers index
// items() with the result directly, so the namesRow check must stay.
std::optional<int> StatusPublisher::nextRowIndex() const {
    const PlaylistManager& playlist = context_.playlist;
    std::optional<int> next = playlist.followTargetIndex(playlist.currentIndex());
    if (!next) next = playlist.nextClipIndex(playlist.currentIndex());
    if (next && playlist.namesRow(*next)) return next;
    return std::nullopt;
}

void StatusPublisher::sendOSCStatus(const std::optional<PlaylistItem>& item, std::int64_t framesLeft, double rate,
                                    const std::optional<NextBookmark>& bookmark) {
    // Returns before the counter moves, so ticks are counted only while the status is enabled.
    if (!context_.settings.oscStatusEnabled.value()) return;
    ++statusTick_;
    const bool repeatDue = statusTick_ % kStatusRepeatTicks == 0;
    const QString status =
        statusDocument(item, framesLeft, rate, bookmark ? std::optional(bookmark->name) : std::nullopt,
                       bookmark ? std::optional(bookmark->frames) : std::nullopt);
    // An empty text means that a number had no JSON form. It is neither sent nor remembered, so
    // the next valid document is compared with the last one that was sent.
    if (!status.isEmpty() && (status != lastStatusJSON_ || repeatDue)) {
        lastStatusJSON_ = status;
        senders_.status.send(kStatusAddress, status);
    }
    // The playlist text is built only on repeat ticks, which spares the work on the others but
    // delays an edit: a row renamed at tick 33 is sent at tick 40.
    if (!repeatDue) return;
    QString playlist = playlistDocument();
    if (playlist != lastPlaylistJSON_ || statusTick_ % kPlaylistRepeatTicks == 0) {
        lastPlaylistJSON_ = std::move(playlist);
        senders_.status.send(kPlaylistAddress, lastPlaylistJSON_);
    }
}

QString StatusPublisher::statusDocument(const std::optional<PlaylistItem>& item, std::int64_t framesLeft, double rate,
                                        const std::optional<QString>& bookmarkName,
                                        std::optional<std::int64_t> bookmarkFrames) const {
    const PlaylistManager& playlist = context_.playlist;
    // Without a row, the volume, neighbour and bookmark keys are left out altogether rather than
    // sent empty.
    if (!item)
        return statusJsonObject({{QStringLiteral("clip"), QString()},
                                 {QStringLiteral("index"), std::int64_t{0}},
                                 {QStringLiteral("playing"), std::int64_t{0}},
                                 {QStringLiteral("remaining"), std::int64_t{0}}});
    // A missing row becomes an empty string, so next and prev are present in every document that
    // has a row.
    const auto statusName = [&](std::optional<int> index) {
        if (!index || !playlist.namesRow(*index)) return QString();
        return playlist.items()[*index].displayName + statusMarker(playlist.items()[*index]);
    };
    const PlaybackState& playback = context_.player.playbackState();
    // Fewer than two frames left count as 0, in line with the timecode message; 50 frames at 30
    // per second give 1.67. The index falls back to 0 when clipOnlyIndex finds none, and a paused
    // player reports playing as 0. The gain keeps one decimal, so -3.25 becomes -3.3.
    StatusJsonMembers members{
        {QStringLiteral("clip"), item->displayName + statusMarker(*item)},
        {QStringLiteral("index"), std::int64_t{clipOnlyIndex(playlist, playlist.currentIndex()).value_or(0)}},
        {QStringLiteral("remaining"), framesLeft < 2 ? 0.0 : roundedTo(static_cast<double>(framesLeft) / rate, 100)},
        {QStringLiteral("playing"), std::int64_t{playback.isPlaying && !playback.isPaused ? 1 : 0}},
        {QStringLiteral("vol"), roundedTo(item->gainDB, 10)},
        {QStringLiteral("next"), statusName(nextRowIndex())},
        {QStringLiteral("prev"), statusName(playlist.previousClipIndex(playlist.currentIndex()))},
    };
    // Both bookmark keys appear or neither does. Unlike the remaining time, a single frame is not
    // cut to 0 here: at 25 per second it reads 0.04.
    if (bookmarkName && bookmarkFrames) {
        members.emplace_back(QStringLiteral("bmName"), *bookmarkName);
        members.emplace_back(QStringLiteral("bmRemaining"),
                             roundedTo(static_cast<double>(*bookmarkFrames) / rate, 100));
    }
    return statusJsonObject(members);
}

// Lists plain names without folders or markers, so switching a row's loop flag leaves this text
// unchanged and does not cause an early send.
QString StatusPublisher::playlistDocument() const {
    QStringList names;
    names.reserve(context_.playlist.items().size());
    for (const PlaylistItem& row : context_.playlist.items())
        if (!row.isFolder()) names.push_back(row.displayName);
    return statusJsonStringArray(names);
}

}  // namespace orvelo
