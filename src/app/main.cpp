#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvelo"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ORVELO"));
    window.resize(1280, 900);
    window.show();
    return app.exec();
}
