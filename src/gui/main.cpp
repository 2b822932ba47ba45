// veredo: the desktop program. Builds the shared state and shows the main window.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veredo标书检查 2.01"));
    window.show();
    return app.exec();
}
