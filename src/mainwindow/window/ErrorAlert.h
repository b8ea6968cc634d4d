#pragma once

// The window's error alert: "Error" with the player's error message (or "Unknown error
// occurred"), one "OK" that only dismisses. Shown while the shared state says so; a
// message that goes away closes it.

#include <QObject>
#include <QPointer>

class QMessageBox;
class QWidget;

namespace orvelo {

class PlaylistViewState;
class VideoPlayer;

class ErrorAlert final : public QObject {
    Q_OBJECT
public:
    ErrorAlert(PlaylistViewState& state, const VideoPlayer& player, QWidget* window);

    QMessageBox* box() const;

private:
    void showingChanged();

    PlaylistViewState& state_;
    const VideoPlayer& player_;
    QWidget* window_;
    QPointer<QMessageBox> box_;
};

}  // namespace orvelo
