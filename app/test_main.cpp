// The main of the app's test programs: no test may need a display.
#include <QCoreApplication>
#ifdef MORVELLE_GUI_TESTS
#include <QApplication>
#endif
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
#ifdef MORVELLE_GUI_TESTS
    // fonts, painting and text documents need the GUI application
    const QApplication app(argc, argv);
#else
    const QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
