#pragma once

// The full-width bar at the top of the main window while Primary/Backup sync is on: with a
// pairing, the banner (state dot and title, which open Settings on the Backup tab, the
// Backup's attention text, the media copy's progress and the mirror-state buttons); without
// one but with a pairing that ended, the red notice bar that offers to re-pair. It keeps no
// state of its own and follows the services as they publish, at once. Main thread.

#include "syncui/MirrorModeBannerRules.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace orvelo {

class AppSettings;
class BannerTitleButton;
class MiddleElidedLabel;
class ProjectSettingsSync;
class SettingsNavigation;
class StatusDot;
class SyncEngine;
class SyncMedia;
class SyncMirror;

struct MirrorModeBannerServices {
    AppSettings& settings;
    SyncEngine& engine;
    SyncMirror& mirror;
    SyncMedia& media;
    ProjectSettingsSync& settingsSync;
    SettingsNavigation& navigation;
    // Opens the Settings window or brings it forward.
    std::function<void()> openSettings;
};

class MirrorModeBanner final : public QWidget {
    Q_OBJECT
public:
    explicit MirrorModeBanner(MirrorModeBannerServices services, QWidget* parent = nullptr);

    MirrorBar shownBar() const { return shownBar_; }
    // The banner's state while it shows; the last one shown otherwise.
    QColor stateColor() const;
    // The text the shown bar leads with: the banner's title or the notice.
    QString shownText() const;
    BannerTitleButton* titleButton() const { return titleButton_; }
    QWidget* mediaGroup() const { return mediaGroup_; }
    QLabel* mediaCount() const { return mediaCount_; }
    QProgressBar* mediaBar() const { return mediaBar_; }
    MiddleElidedLabel* mediaFile() const { return mediaFile_; }
    // The shown bar's buttons that are not hidden, left to right.
    std::vector<QAbstractButton*> buttons() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showBanner();
    void showMedia();
    void showNotice();
    void placeButtons(const std::vector<MirrorButton>& buttons);
    void placeNoticeButtons(bool kept);
    QWidget* makeButton(MirrorButton button);
    void openBackupSettings();

    MirrorModeBannerServices services_;
    MirrorBar shownBar_ = MirrorBar::nothing;
    MirrorBannerState state_;
    std::optional<std::vector<MirrorButton>> placedButtons_;
    std::optional<bool> noticeKeptPairing_;

    QWidget* bannerRow_;
    BannerTitleButton* titleButton_;
    QWidget* mediaGroup_;
    QLabel* mediaCount_;
    QProgressBar* mediaBar_;
    MiddleElidedLabel* mediaFile_;
    QHBoxLayout* buttonRow_;

    QWidget* noticeRow_;
    QLabel* noticeText_;
    QHBoxLayout* noticeButtonRow_;
};

}  // namespace orvelo
