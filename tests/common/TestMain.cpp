// Shared main of every test executable: a GUI application on the offscreen platform, so
// fonts, images and (in window tests) widgets work without a display.
#include <gtest/gtest.h>

#ifdef TELLARON_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QGuiApplication>
using TestApp = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApp app(argc, argv);
    TestApp::setApplicationName(QStringLiteral("Tellaron"));
    TestApp::setOrganizationName(QStringLiteral("Zemu"));
    return RUN_ALL_TESTS();
}
