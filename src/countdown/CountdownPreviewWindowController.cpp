/*
 * Creates the preview window on demand and follows it through a QPointer, which turns null when
 * the window is destroyed. The engine, settings and store are held by reference, so they must
 * outlive this controller.
 */
#include "countdown/CountdownPreviewWindowController.h"

#include "countdown/CountdownPreviewWindowView.h"
#include "countdown/CountdownWindowFrame.h"
#include "ui/GiveWayToQuestions.h"

#include <QVBoxLayout>

namespace orvelo {

CountdownPreviewWindowController::CountdownPreviewWindowController(CountdownEngine& engine, AppSettings& settings,
                                                                   UserDefaults& store, QObject* parent)
    : QObject(parent), engine_(engine), settings_(settings), store_(store) {}

// The window has no parent to delete it, so an open one is deleted here; after a close the pointer
// is null and this does nothing.
CountdownPreviewWindowController::~CountdownPreviewWindowController() { delete window_; }

void CountdownPreviewWindowController::show() {
    if (!window_) window_ = makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

QWidget* CountdownPreviewWindowController::makeWindow() {
    // CustomizeWindowHint switches off the default title bar buttons, so only the ones named are
    // requested: close and maximize, but not minimize.
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                 Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    // Deleted on close, so the pointer forgets it and the next show makes a new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    giveWayToQuestions(*window);
    window->setWindowTitle(QStringLiteral("Countdown Preview"));
    window->setMinimumSize(kMinimumSize);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CountdownPreviewWindowView(engine_, settings_, window));
    CountdownWindowFrame::keep(*window, store_, kFrameKey, kInitialSize);
    return window;
}

}  // namespace orvelo
