#pragma once

// The Help tab's Logs page: starts and stops a log recording, saves the last 15 minutes of
// the journal, opens the logs folder and shows the capture's last message. It holds no state
// of its own: everything it shows follows the log capture.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvelo {

class LogCapture;

class HelpLogsPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpLogsPage(LogCapture& capture, QWidget* parent = nullptr);

private:
    void showCaptureState();

    LogCapture& capture_;
    QPushButton* recordButton_;
    QLabel* recordingMark_;
    QPushButton* snapshotButton_;
    QProgressBar* snapshotProgress_;
    QLabel* message_;
};

}  // namespace orvelo
