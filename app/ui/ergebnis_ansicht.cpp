#include "ui/ergebnis_ansicht.hpp"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvelle {

PruefungZeilen pruefungZeilen(const Pruefung&, bool) { return {}; }
QString meldungText(const Meldung&) { return {}; }
QString zeitpunktText(const QDateTime&, const QLocale&) { return {}; }
QString mitteGekuerzt(const QString& text, const QFontMetricsF&, qreal, int) { return text; }
void inZwischenablage(const QString&) {}

GrundlageTafel::GrundlageTafel(const Ergebnis&, QWidget* eltern) : QWidget(eltern) {}
QList<GrundlageZeile> GrundlageTafel::zeilen(const Ergebnis&, const QLocale&) { return {}; }
void GrundlageTafel::paintEvent(QPaintEvent*) {}

ErgebnisKopf::ErgebnisKopf(const QUrl&, const Ergebnis& ergebnis, bool, QWidget* eltern)
    : QWidget(eltern), ergebnis_(ergebnis), kopieren_(new QPushButton(this)), hinweise_(new QCheckBox(this)) {}
QString ErgebnisKopf::details(const Ergebnis&) { return {}; }
void ErgebnisKopf::kopieren() {}

PruefungKopf::PruefungKopf(const Pruefung&, QWidget* eltern) : QWidget(eltern) {}

MeldungZeile::MeldungZeile(const Meldung& meldung, QWidget* eltern) : QWidget(eltern), meldung_(meldung) {}
void MeldungZeile::kopieren() {}
void MeldungZeile::contextMenuEvent(QContextMenuEvent*) {}

ErgebnisAnsicht::ErgebnisAnsicht(const QUrl& datei, const Ergebnis& ergebnis, QWidget* eltern)
    : QWidget(eltern), datei_(datei), ergebnis_(ergebnis), rahmen_(new QVBoxLayout(this)) {}
void ErgebnisAnsicht::setzen(const QUrl& datei, const Ergebnis& ergebnis) {
    datei_ = datei;
    ergebnis_ = ergebnis;
}
void ErgebnisAnsicht::setzeHinweiseZeigen(bool zeigen) { hinweiseZeigen_ = zeigen; }
void ErgebnisAnsicht::aufbauen() {}

}  // namespace morvelle
