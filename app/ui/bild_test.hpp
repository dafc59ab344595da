// Leaves a picture of a view for a reviewer in <build>/morvelle-artefakte.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace morvelle {

// shows `ansicht` at `groesse` and saves what it draws as `name`; true when the file was written
inline bool bildAblegen(QWidget& ansicht, QSize groesse, const QString& name) {
    ansicht.resize(groesse);
    ansicht.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(MORVELLE_ARTEFAKTE));
    return ansicht.grab().toImage().save(QDir(QStringLiteral(MORVELLE_ARTEFAKTE)).filePath(name));
}

}  // namespace morvelle
