#pragma once

// Publishes the running clip to the outside world on two repeating timers: the OSC timer
// sends the time left to the timecode destination at the chosen send rate; the 0.1 s
// countdown tick feeds the countdown model and sends the status document (on change and
// at least once a second) and the playlist (looked at once a second, repeated every 5 s)
// to the status destination. Main thread.

#include "mainwindow/control/RepeatingTask.h"
#include "mainwindow/transport/TransportContext.h"
#include "settings/SettingsEnums.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class OSCSender;

namespace orvelo {

class CountdownEngine;
struct PlaylistItem;

// The timecode destination ("Countdown over OSC") and the status destination.
struct StatusSenders {
    OSCSender& timecode;
    OSCSender& status;
};

class StatusPublisher {
public:
    static constexpr std::chrono::milliseconds kCountdownInterval{100};
    static inline const QString kStatusAddress = QStringLiteral("/orvelo/status");
    static inline const QString kPlaylistAddress = QStringLiteral("/orvelo/status/playlist");

    StatusPublisher(TransportContext context, StatusSenders senders, CountdownEngine& countdown);

    // (Re)creates both timers, the OSC timer at the send rate read now.
    void startOSCTimer();
    void stopOSCTimer();
    bool isRunning() const { return oscTimer_.isRunning(); }
    std::chrono::nanoseconds oscTimerInterval() const { return oscTimer_.interval(); }

    // The send rate's interval; per frame follows the current row's rate (30 without one).
    static std::chrono::nanoseconds intervalFor(OSCSendRate rate, const std::optional<PlaylistItem>& current);

    // The OSC timer's action.
    void sendOSCTimecodeIfEnabled();
    // The countdown timer's action: the countdown model, then the status.
    void publishCountdownState();

    // Ticks on which status sending was on, and the documents last handed to the sender.
    std::int64_t statusTick() const { return statusTick_; }
    const QString& lastStatusJSON() const { return lastStatusJSON_; }
    const QString& lastPlaylistJSON() const { return lastPlaylistJSON_; }

    // The status document for a row (none without a clip) with its frames left at the rate.
    QString statusDocument(const std::optional<PlaylistItem>& item, std::int64_t framesLeft, double rate,
                           const std::optional<QString>& bookmarkName,
                           std::optional<std::int64_t> bookmarkFrames) const;
    // The names of the rows that are not folders, in order.
    QString playlistDocument() const;

private:
    struct NextBookmark {
        QString name;
        std::int64_t frames;
    };
    static std::optional<NextBookmark> nextBookmark(const PlaylistItem& row, std::int64_t current);
    // The row the countdown and the status call "next": the follow target, else the next clip.
    std::optional<int> nextRowIndex() const;
    void sendOSCStatus(const std::optional<PlaylistItem>& item, std::int64_t framesLeft, double rate,
                       const std::optional<NextBookmark>& bookmark);

    TransportContext context_;
    StatusSenders senders_;
    CountdownEngine& countdown_;
    RepeatingTask oscTimer_;
    RepeatingTask countdownTimer_;
    std::int64_t statusTick_ = 0;
    QString lastStatusJSON_;
    QString lastPlaylistJSON_;
};

}  // namespace orvelo
