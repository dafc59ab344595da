// The program morvelle: files and folders named on the command line are checked at start.
#include "shell/morvelle_app.hpp"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    morvelle::MorvelleApp::anwendungBenennen();
    const auto morvelle = morvelle::MorvelleApp::starten(QApplication::arguments());
    return QApplication::exec();
}
