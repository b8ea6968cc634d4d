#pragma once

// While a finished transcode's badge shows on its row, the operator's next left click or
// key press anywhere in the application clears the badges; the event itself goes on as
// usual. Main thread.

#include <QObject>

namespace orvelo {

class TranscodeManager;

class TranscodeBadgeMonitor : public QObject {
    Q_OBJECT
public:
    explicit TranscodeBadgeMonitor(TranscodeManager& transcode, QObject* parent = nullptr);
    ~TranscodeBadgeMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TranscodeManager& transcode_;
};

}  // namespace orvelo
