#include "mainwindow/window/ErrorAlert.h"

#include "mainwindow/PlaylistViewState.h"
#include "player/VideoPlayer.h"

#include <QMessageBox>

#include <utility>

namespace orvelo {

ErrorAlert::ErrorAlert(PlaylistViewState& state, const VideoPlayer& player, QWidget* window)
    : QObject(window), state_(state), player_(player), window_(window) {
    connect(&state_, &PlaylistViewState::showingErrorChanged, this, &ErrorAlert::showingChanged);
}

QMessageBox* ErrorAlert::box() const { return box_; }

void ErrorAlert::showingChanged() {
    if (!state_.showingError()) {
        // A closed box deletes itself later; the next message must not wait for that.
        if (QMessageBox* closing = std::exchange(box_, nullptr)) closing->close();
        return;
    }
    if (box_) return;
    box_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"),
                           player_.errorMessage().value_or(QStringLiteral("Unknown error occurred")), QMessageBox::Ok,
                           window_);
    box_->setObjectName(QStringLiteral("errorAlert"));
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setTextFormat(Qt::PlainText);
    connect(box_, &QMessageBox::finished, this, [this, box = box_.data()] {
        // Only the box on show speaks for the alert; one closed to make way says nothing.
        if (box_ == box) state_.setShowingError(false);
    });
    box_->open();
}

}  // namespace orvelo
