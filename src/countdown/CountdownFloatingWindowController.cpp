#include "countdown/CountdownFloatingWindowController.h"

#include "countdown/CountdownDisplayView.h"
#include "countdown/CountdownWindowFrame.h"
#include "settings/AppSettings.h"
#include "ui/GiveWayToQuestions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelo {

// Tells whether the application is handling a quit, during which it closes every window.
class CountdownFloatingWindowController::QuitWatch final : public QObject {
public:
    explicit QuitWatch(QObject* parent) : QObject(parent) {
        if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
    }
    bool handlingQuit() const { return handlingQuit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            handlingQuit_ = true;
            // Over once the quit is handled: a window that refused to close keeps the
            // application running, and a later close is the operator's again.
            QTimer::singleShot(0, this, [this] { handlingQuit_ = false; });
        }
        return false;
    }

private:
    bool handlingQuit_ = false;
};

CountdownFloatingWindowController::CountdownFloatingWindowController(CountdownEngine& engine, AppSettings& settings,
                                                                     UserDefaults& store, QObject* parent)
    : QObject(parent), engine_(engine), settings_(settings), store_(store), quitWatch_(new QuitWatch(this)) {}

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
    giveWayToQuestions(*window);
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
    // Closed by the quit, it stays on, so that the next run shows the window again.
    if (watched == window_ && event->type() == QEvent::Close) {
        if (!quitWatch_->handlingQuit() && settings_.countdownFloatingEnabled.value())
            settings_.countdownFloatingEnabled.set(false);
        window_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvelo
