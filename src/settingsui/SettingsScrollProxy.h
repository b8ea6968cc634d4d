#pragma once

// Scrolls the vertical scroll view that holds a Settings panel so that one of the panel's
// widgets comes to the top of the visible area, animated ease-in-out over 0.25 s. A panel
// outside any scroll view gets a proxy that scrolls nothing.

#include <QObject>
#include <QPointer>

class QPropertyAnimation;
class QScrollArea;
class QWidget;

namespace orvelo {

class SettingsScrollProxy final : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollDurationMs = 250;

    // The scroll view around `inside`: its nearest enclosing QScrollArea, if any.
    explicit SettingsScrollProxy(QWidget* inside, QObject* parent = nullptr);

    // Starts scrolling so that the target's top edge meets the top of the visible area, or
    // as near as the content's length allows; a scroll still running is replaced.
    void scrollTo(const QWidget& target);

private:
    QPointer<QScrollArea> area_;
    QPointer<QPropertyAnimation> animation_;
};

}  // namespace orvelo
