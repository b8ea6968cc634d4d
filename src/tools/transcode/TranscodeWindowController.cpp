/*
 * Hands the manager its playlist, project and any preselected id, then builds the window if none
 * exists and brings it to the front. The window owns the view, and guarded pointers to both go
 * null when the window is deleted, which is how a later show() knows to build again. The size
 * found by measuring the content is logged for a new window.
 */
#include "tools/transcode/TranscodeWindowController.h"

#include "log/Log.h"
#include "tools/transcode/TranscodeManager.h"
#include "tools/transcode/TranscodeView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvelo {

TranscodeWindowController::TranscodeWindowController(TranscodeManager& manager, AppSettings& settings)
    : manager_(manager), settings_(settings) {}

TranscodeWindowController::~TranscodeWindowController() { destroyWindow(); }

// Deleting the window takes its child view along, and both guarded pointers clear themselves. With
// no window this does nothing, so it can be called repeatedly.
void TranscodeWindowController::destroyWindow() { delete window_; }

TranscodeView* TranscodeWindowController::view() const { return view_; }

void TranscodeWindowController::show(PlaylistManager& playlist, ProjectManager& project,
                                     std::optional<QUuid> preselect) {
    manager_.setPlaylist(&playlist);
    manager_.setProject(&project);
    // Set before the window looks: a new window takes it as it comes on screen, an open one
    // through the change.
    if (preselect) manager_.setPendingPreselectID(preselect);
    const bool made = !window_;
    if (made) makeWindow(playlist);
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (made) {
        const QRect frame = window_->frameGeometry();
        log::line("TRANSCODE", log::format("window %.0f\u00D7%.0f (content min %.0f, fits %.0f)", double(frame.width()),
                                           double(frame.height()), double(window_->minimumWidth()), fits_));
    }
}

void TranscodeWindowController::makeWindow(PlaylistManager& playlist) {
    // Closing only hides the window: it is not deleted on close.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Transcode to ProRes"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new TranscodeView(playlist, manager_, settings_, window);
    layout->addWidget(view_);

    fits_ = view_->minimumSizeHint().width();
    // A content width of 900 gives a minimum of 902 and an opening width of 1360; a content width
    // of 1400 gives 1402 for both.
    const int minimumWidth = int(std::ceil(fits_)) + 2;
    const int width = std::max(minimumWidth, kIdealWidth);
    window->setMinimumSize(minimumWidth, kMinimumHeight);
    window->resize(width, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Read after the resize, so that the centring uses the final size.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window_ = window;
}

}  // namespace orvelo
