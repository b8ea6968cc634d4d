#pragma once

// The content of the "OSC Incoming Log" window: a header with the capture state and
// "Clear", and the list of incoming messages (time, matched or not, address, arguments),
// which follows the newest message. It sets no interface scale, so it reads at scale 1.

#include <QUuid>
#include <QWidget>

class OSCLog;
class QLabel;
class QListView;
class QPushButton;

namespace orvelo {

class OSCLogModel;
class StatusDot;

class OSCLogView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{480, 320};
    static inline const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

    explicit OSCLogView(OSCLog& log, QWidget* parent = nullptr);

    // What is shown, for tests.
    QString captureText() const;
    bool isWaitingTextShown() const;
    QListView* list() const { return list_; }
    QPushButton* clearButton() const { return clear_; }

private:
    void showCapturing();
    void followNewest();

    OSCLog& log_;
    OSCLogModel* model_;
    StatusDot* dot_;
    QLabel* captureLabel_;
    QPushButton* clear_;
    QLabel* waiting_;
    QListView* list_;
    QUuid followedId_;
};

}  // namespace orvelo
