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
    // The quit check decides whether the whole application ends; the window goes only with
    // it. Closed on the way out of a quit already allowed, it does not ask again.
    event->setAccepted(gate_.terminating || gate_.closeButtonPressed());
}

}  // namespace orvelo
