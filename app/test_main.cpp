// The main of the app's test programs: no test may need a display.
#include <QCoreApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // a test program that shows widgets makes a QApplication here instead
    const QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
