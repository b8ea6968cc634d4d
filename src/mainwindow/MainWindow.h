#pragma once

// The main window: "ORVELO", 1280 × 900 by default, its content the ContentView. Its close
// button asks the application to quit, through the quit gate.

#include <QMainWindow>

namespace orvelo {

class AppSettings;
class ContentView;
class TerminationGate;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static const QString& title();

    MainWindow(AppSettings& settings, TerminationGate& gate, QWidget* parent = nullptr);
    ContentView* contentView() const { return contentView_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TerminationGate& gate_;
    ContentView* contentView_;
};

}  // namespace orvelo
