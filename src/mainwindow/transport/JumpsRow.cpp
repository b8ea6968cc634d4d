/*
 * Builds three jump buttons and keeps their text, tool tip and enabled state in line with the
 * current row and the presets. Playlist and settings signals all lead to refresh(), which redraws
 * every button from one reading of both. A click goes straight to the jump controller with the
 * button's preset.
 */
#include "mainwindow/transport/JumpsRow.h"

#include <QHBoxLayout>

#include "mainwindow/transport/JumpButton.h"
#include "mainwindow/transport/JumpController.h"
#include "mainwindow/transport/JumpMath.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"

namespace orvelo {
namespace {

constexpr int kJumpSpacing = 6;
constexpr int kJumpButtonMinimumWidth = 48;

}  // namespace

JumpsRow::JumpsRow(PlaylistManager& playlist, AppSettings& settings, JumpController& jumps, QWidget* parent)
    : QWidget(parent), playlist_(playlist), settings_(settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kJumpSpacing);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new JumpButton(QString(), kJumpButtonMinimumWidth, QString(), this);
        layout->addWidget(buttons_[i]);
        // The preset is read at the click, so a changed setting needs no new connection. The
        // controller is held by reference and must outlive these connections.
        connect(buttons_[i], &JumpButton::clicked, this,
                [this, &jumps, i] { jumps.jumpToRemaining(double(presets()[i])); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(&playlist_, &PlaylistManager::currentIndexChanged, this, &JumpsRow::refresh);
    connect(&playlist_, &PlaylistManager::itemsChanged, this, &JumpsRow::refresh);
    // The presets are listed through their common base, which carries the changed signal; a change
    // of one redraws all three.
    for (SettingBase* preset :
         {static_cast<SettingBase*>(&settings_.jumpPreset1), static_cast<SettingBase*>(&settings_.jumpPreset2),
          static_cast<SettingBase*>(&settings_.jumpPreset3)})
        connect(preset, &SettingBase::changed, this, &JumpsRow::refresh);
    // The signals report later changes only, so the first labels and states are set here.
    refresh();
}

std::array<std::int64_t, 3> JumpsRow::presets() const {
    return {settings_.jumpPreset1.value(), settings_.jumpPreset2.value(), settings_.jumpPreset3.value()};
}

void JumpsRow::refresh() {
    // Without a current row the buttons keep their labels but are all disabled.
    const std::optional<PlaylistItem> row = playlist_.currentItem();
    const std::array<std::int64_t, 3> seconds = presets();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setText(quickJumpLabel(seconds[i]));
        buttons_[i]->setToolTip(quickJumpHelp(double(seconds[i])));
        buttons_[i]->setEnabled(quickJumpEnabled(row, double(seconds[i])));
    }
}

}  // namespace orvelo
