#pragma once

// The setup guide in a window of its own, for where the Settings window cannot show it:
// the guide scrolls inside a margin; one window, brought forward when shown again.

#include <QWidget>

namespace orvelo {

class BackupSetupGuideWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BackupSetupGuideWindow(QWidget* parent = nullptr);

    // Shows the window, or brings it forward when it is already open.
    void present();
};

}  // namespace orvelo
