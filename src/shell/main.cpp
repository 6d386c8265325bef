// Entry point. Until the application shell is built, Tellaron opens a plain main window.
#include "platform/interaction/ui/WidgetAnswerer.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellaron"));
    QApplication::setOrganizationName(QStringLiteral("Zemu"));
    interaction::installWidgetAnswerer();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tellaron"));
    auto *label = new QLabel(QStringLiteral("Tellaron %1").arg(QStringLiteral(TELLARON_VERSION)));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
