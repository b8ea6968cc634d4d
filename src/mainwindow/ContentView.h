#pragma once

// The main window's root view, the place of the playlist view: sets the interface scale of
// the whole window and the window's minimum size, which grows with the scale. Once the
// window's controller exists it lays the window out: the mirror-mode banner above all the
// rest, then in one row the playlist column at its width, the divider that resizes it, and
// the preview column with the transport panel and the lower panel's views bound to the
// window's controllers; and it shows the error alert.

#include <QWidget>

#include <memory>

class QHBoxLayout;

namespace orvelo {

class AppSettings;
class DesktopServices;
class DialogConfirmationPresenter;
class DialogFilePicker;
class ErrorAlert;
class MirrorModeBanner;
class PlaylistEditing;
class PlaylistSidebar;
class PreviewColumn;
class TransportPanel;
class SidebarDividerDrag;
class SplitDivider;
class TriggerTCEditorDialogPresenter;
class WebPageEditorDialogPresenter;
class WindowController;

class ContentView final : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppSettings& settings, QWidget* parent = nullptr);
    ~ContentView() override;

    // 1150 × 520 at scale 1.0, 1293.75 × 520 at 1.25 (rounded up to whole pixels).
    static QSize minimumContentSize(double scale);

    // Builds the window's views over its controller; once.
    void installPlaylistView(WindowController& controller);

    PlaylistSidebar* playlistSidebar() const { return sidebar_; }
    PreviewColumn* previewColumn() const { return column_; }
    TransportPanel* transportPanel() const { return transportPanel_; }
    MirrorModeBanner* mirrorBanner() const { return banner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyScale();
    void applySidebarWidth();
    PreviewColumn* buildPreviewColumn(WindowController& controller);
    TransportPanel* buildTransportPanel(WindowController& controller);
    void fillLowerPanel(WindowController& controller);

    AppSettings& settings_;
    QHBoxLayout* row_;
    WindowController* controller_ = nullptr;
    std::unique_ptr<DialogFilePicker> filePicker_;
    std::unique_ptr<DialogConfirmationPresenter> confirmations_;
    std::unique_ptr<DesktopServices> desktop_;
    std::unique_ptr<TriggerTCEditorDialogPresenter> triggerSheet_;
    std::unique_ptr<WebPageEditorDialogPresenter> webPageSheet_;
    std::unique_ptr<SidebarDividerDrag> dividerDrag_;
    PlaylistSidebar* sidebar_ = nullptr;
    PlaylistEditing* editing_ = nullptr;
    SplitDivider* divider_ = nullptr;
    PreviewColumn* column_ = nullptr;
    TransportPanel* transportPanel_ = nullptr;
    ErrorAlert* errorAlert_ = nullptr;
    MirrorModeBanner* banner_ = nullptr;
};

}  // namespace orvelo
