#include "ui/detail_ansicht.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTableWidget>

namespace morvelle {

DetailWahl detailWahl(const QList<AppZustand::Eintrag>&, const QList<AppZustand::Eintrag>& alle) {
    return detail::Uebersicht{alle};
}
UebersichtZeile uebersichtZeile(const AppZustand::Eintrag&) { return {}; }
QList<Zaehler> sichtbareZaehler(const AppZustand::Zusammenfassung&) { return {}; }

UebersichtAnsicht::UebersichtAnsicht(const QList<AppZustand::Eintrag>&, QWidget* eltern)
    : QWidget(eltern), titel_(new QLabel(this)), zusammenfassung_(new QLabel(this)), tabelle_(new QTableWidget(this)) {}
void UebersichtAnsicht::setzen(const QList<AppZustand::Eintrag>&) {}
QString UebersichtAnsicht::titel() const { return titel_->text(); }
QString UebersichtAnsicht::zusammenfassung() const { return zusammenfassung_->text(); }

PruefeAnsicht::PruefeAnsicht(const QUrl&, QWidget* eltern) : QWidget(eltern), text_(new QLabel(this)) {}
QString PruefeAnsicht::text() const { return text_->text(); }

FehlerAnsicht::FehlerAnsicht(const QUrl&, const QString&, QWidget* eltern)
    : QWidget(eltern), beschreibung_(new QLabel(this)) {}
QString FehlerAnsicht::beschreibung() const { return beschreibung_->text(); }

DetailAnsicht::DetailAnsicht(AppZustand& zustand, QWidget* eltern)
    : QWidget(eltern), zustand_(zustand), stapel_(new QStackedLayout(this)) {}
void DetailAnsicht::aktualisieren() {}

ZusammenfassungsZeile::ZusammenfassungsZeile(AppZustand& zustand, QWidget* eltern)
    : QWidget(eltern), zustand_(zustand), reihe_(new QHBoxLayout(this)) {}
void ZusammenfassungsZeile::aktualisieren() {}
QStringList ZusammenfassungsZeile::texte() const { return {}; }
void ZusammenfassungsZeile::paintEvent(QPaintEvent*) {}

}  // namespace morvelle
