// The program morvelle: files and folders named on the command line are checked at start.
#include "core/app_info.hpp"
#include "shell/morvelle_app.hpp"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvelle"));
    QApplication::setOrganizationDomain(QStringLiteral("brenvik.de"));
    QApplication::setDesktopFileName(morvelle::AppInfo::kennung());
    const auto morvelle = morvelle::MorvelleApp::starten(QApplication::arguments());
    return QApplication::exec();
}
