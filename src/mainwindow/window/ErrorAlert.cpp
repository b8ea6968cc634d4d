#include "mainwindow/window/ErrorAlert.h"

#include "mainwindow/PlaylistViewState.h"
#include "player/VideoPlayer.h"

#include <QMessageBox>

namespace orvelo {

ErrorAlert::ErrorAlert(PlaylistViewState& state, const VideoPlayer& player, QWidget* window)
    : QObject(window), state_(state), player_(player), window_(window) {
    connect(&state_, &PlaylistViewState::showingErrorChanged, this, &ErrorAlert::showingChanged);
}

QMessageBox* ErrorAlert::box() const { return box_; }

void ErrorAlert::showingChanged() {
    if (!state_.showingError()) {
        if (box_) box_->close();
        return;
    }
    if (box_) return;
    box_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"),
                           player_.errorMessage().value_or(QStringLiteral("Unknown error occurred")), QMessageBox::Ok,
                           window_);
    box_->setObjectName(QStringLiteral("errorAlert"));
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setTextFormat(Qt::PlainText);
    connect(box_, &QMessageBox::finished, this, [this] { state_.setShowingError(false); });
    box_->open();
}

}  // namespace orvelo
