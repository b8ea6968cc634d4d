#include "mainwindow/MainWindow.h"

#include "mainwindow/ContentView.h"
#include "mainwindow/TerminationGate.h"

#include <QCloseEvent>

namespace orvelo {
namespace {
constexpr QSize kDefaultSize{1280, 900};
}

const QString& MainWindow::title() {
    static const QString text = QStringLiteral("ORVELO");
    return text;
}

MainWindow::MainWindow(AppSettings& settings, TerminationGate& gate, QWidget* parent)
    : QMainWindow(parent), gate_(gate), contentView_(new ContentView(settings, this)) {
    setWindowTitle(title());
    setCentralWidget(contentView_);
    resize(kDefaultSize);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays; the quit check decides whether the whole application ends.
    event->ignore();
    gate_.closeButtonPressed();
}

}  // namespace orvelo
