#pragma once

// Typed timecode entry for the centre readout: opening the entry on the playhead's timecode,
// submitting it (normalise, convert, seek, check the landing half a second later), and
// closing it without a seek on Escape, loss of focus or a click outside every text control.
// The entry sends nothing to a Backup and leaves the play or pause state alone. Main thread.

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

#include "mainwindow/transport/CenterReadoutHooks.h"
#include "mainwindow/transport/DebugLogger.h"
#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class ClickMonitor;

class TimecodeEntryController : public QObject {
    Q_OBJECT
public:
    TimecodeEntryController(TransportContext context, CenterReadoutHooks readout, DebugLogger debugLog,
                            QObject* parent = nullptr);
    ~TimecodeEntryController() override;

    // Nothing without a current clip. selectAll: opened by a double click, so the field
    // selects its whole text once it has the focus.
    void startTimecodeEdit(bool selectAll = false);
    // Without a current clip nothing happens and the entry stays open.
    void handleTimecodeSubmit();
    // Escape, loss of focus and an outside click: closes an open entry and resets its text.
    void cancelTimecodeEntry();

    QString smartParseTimecode(const QString& text) const;
    // Seconds from the clip's first frame, held to the clip; nothing without a clip or for
    // text that is not four timecode fields. Logs the conversion.
    std::optional<double> timecodeToTime(const QString& text) const;
    // The playhead's timecode in the readout's mode; 00:00:00:00 without a clip.
    QString playheadTimecode() const;

    // Asked once by the field when it takes the focus.
    bool takeSelectAllRequest();
    bool hasTimecodeFocusMonitor() const { return !timecodeFocusMonitor_.isNull(); }

    static constexpr std::chrono::milliseconds kVerifyDelay{500};

private:
    void followEditing();
    void installTimecodeFocusMonitor();
    void removeTimecodeFocusMonitor();
    void verifySeek(double targetSeconds, const PlaylistItem& clip) const;

    TransportContext context_;
    CenterReadoutHooks readout_;
    DebugLogger debugLog_;
    bool selectAllOnTimecodeEntry_ = false;
    QPointer<ClickMonitor> timecodeFocusMonitor_;
};

}  // namespace orvelo
