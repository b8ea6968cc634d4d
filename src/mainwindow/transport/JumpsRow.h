#pragma once

// The three quick jumps to a preset number of seconds before the clip's OUT, labelled
// "− m:ss". A button is enabled while the current clip is longer than its seconds. Follows
// the playlist's current row and the three preset settings.

#include <QWidget>

#include <array>
#include <cstdint>

namespace orvelo {

class AppSettings;
class JumpButton;
class JumpController;
class PlaylistManager;

class JumpsRow : public QWidget {
    Q_OBJECT
public:
    JumpsRow(PlaylistManager& playlist, AppSettings& settings, JumpController& jumps, QWidget* parent = nullptr);

    JumpButton* button(int index) const { return buttons_.at(index); }

private:
    void refresh();
    std::array<std::int64_t, 3> presets() const;

    PlaylistManager& playlist_;
    AppSettings& settings_;
    std::array<JumpButton*, 3> buttons_{};
};

}  // namespace orvelo
