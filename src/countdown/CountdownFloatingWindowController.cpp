#include "countdown/CountdownFloatingWindowController.h"

#include "countdown/CountdownDisplayView.h"
#include "countdown/CountdownWindowFrame.h"
#include "settings/AppSettings.h"

#include <QEvent>
#include <QVBoxLayout>

namespace orvelo {

CountdownFloatingWindowController::CountdownFloatingWindowController(CountdownEngine& engine, AppSettings& settings,
                                                                     UserDefaults& store, QObject* parent)
    : QObject(parent), engine_(engine), settings_(settings), store_(store) {}

CountdownFloatingWindowController::~CountdownFloatingWindowController() { delete window_; }

void CountdownFloatingWindowController::show() {
    if (!window_) window_ = makeWindow();
    window_->show();
    window_->raise();
}

void CountdownFloatingWindowController::hide() {
    if (window_) window_->hide();
}

QWidget* CountdownFloatingWindowController::makeWindow() {
    // Titled, closable and resizable, but not minimisable; above ordinary windows.
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                 Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Fronted on every apply while enabled, but never taking the keyboard from the operator.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowTitle(QStringLiteral("Countdown"));
    window->setMinimumSize(kMinimumSize);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CountdownDisplayView(engine_, std::nullopt, window));
    CountdownWindowFrame::keep(*window, store_, kFrameKey, kInitialSize);
    window->installEventFilter(this);
    return window;
}

bool CountdownFloatingWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The operator closed it: the setting goes off, and the next show makes a new window.
    if (watched == window_ && event->type() == QEvent::Close) {
        if (settings_.countdownFloatingEnabled.value()) settings_.countdownFloatingEnabled.set(false);
        window_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvelo
