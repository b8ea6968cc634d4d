#pragma once

// The review jog: eight buttons that move the playhead by −30 … +30 seconds, shown only in
// review mode and enabled while there is a current clip.

#include <QWidget>

#include <vector>

namespace orvelo {

class JumpButton;
class JumpController;
class PlaylistManager;
class PlaylistViewState;

class ReviewJogRow : public QWidget {
    Q_OBJECT
public:
    ReviewJogRow(PlaylistViewState& state, PlaylistManager& playlist, JumpController& jumps, QWidget* parent = nullptr);

    const std::vector<JumpButton*>& buttons() const { return buttons_; }

private:
    void refresh();

    PlaylistViewState& state_;
    PlaylistManager& playlist_;
    std::vector<JumpButton*> buttons_;
};

}  // namespace orvelo
