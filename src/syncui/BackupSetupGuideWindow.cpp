/*
 * Puts the guide into a top-level window of its own. The guide sits in a margin widget held by a
 * scroll area, so the margin scrolls along with the text.
 */
#include "syncui/BackupSetupGuideWindow.h"

#include "syncui/BackupSetupGuideView.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kMargin = 24;
constexpr QSize kInitialSize{760, 820};

}  // namespace

BackupSetupGuideWindow::BackupSetupGuideWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("backupSetupGuideWindow"));
    setWindowTitle(QStringLiteral("Primary/Backup Setup Guide"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, so paragraphs wrap again when the window is
    // resized.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* margin = new QWidget(scroll);
    auto* marginLayout = new QVBoxLayout(margin);
    marginLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    marginLayout->addWidget(new BackupSetupGuideView(margin));
    scroll->setWidget(margin);
    layout->addWidget(scroll);
    resize(kInitialSize);
}

void BackupSetupGuideWindow::present() {
    // show() does nothing for a window that is already open, so raising and activating bring it
    // forward.
    show();
    raise();
    activateWindow();
}

}  // namespace orvelo
