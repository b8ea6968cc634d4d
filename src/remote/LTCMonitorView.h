#pragma once

// The content of the "Incoming Timecode" window: the receiver's timecode in very large
// digits that shrink to stay on one line and dim while no LTC arrives, and beneath them a
// dot and the status line. It only shows the receiver's published state.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

namespace orvelo {

class LTCReceiver;
class LTCMonitorDigits;
class LTCMonitorDot;

class LTCMonitorView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDigitsPointSize = 200.0;
    // The digits shrink as far as this fraction of their size.
    static constexpr double kDigitsMinimumScale = 0.02;
    static constexpr double kDimmedOpacity = 0.35;

    explicit LTCMonitorView(const LTCReceiver& receiver, QWidget* parent = nullptr);

    // What is drawn, for tests.
    QString digitsText() const;
    double digitsOpacity() const;
    // The font the digits are drawn in, fitted to their present room.
    QFont digitsFont() const;
    QRect digitsRect() const;
    QColor dotColor() const;
    QString statusLine() const;

private:
    void refresh();

    const LTCReceiver& receiver_;
    LTCMonitorDigits* digits_;
    LTCMonitorDot* dot_;
    QLabel* status_;
};

}  // namespace orvelo
