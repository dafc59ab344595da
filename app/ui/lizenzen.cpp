#include "ui/lizenzen.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace morvelle {

QStringList Drittanbieter::kandidaten() { return {}; }
std::optional<QString> Drittanbieter::ordner(const QStringList&) { return std::nullopt; }
std::expected<QList<Drittanbieter>, QString> Drittanbieter::lesen(QByteArrayView) { return QList<Drittanbieter>{}; }
QList<Drittanbieter> Drittanbieter::laden() { return {}; }
size_t qHash(const Drittanbieter& d, size_t seed) noexcept { return qHash(d.name, seed); }

LizenzenAnsicht::LizenzenAnsicht(const QList<Drittanbieter>& eintraege, QWidget* eltern)
    : QWidget(eltern), eintraege_(eintraege), suchfeld_(new QLineEdit(this)), anzahl_(new QLabel(this)),
      liste_(new QTreeWidget(this)) {}
QList<LizenzGruppe> LizenzenAnsicht::gruppen(const QList<Drittanbieter>&, const QString&) { return {}; }
QList<LizenzGruppe> LizenzenAnsicht::gruppen() const { return gruppen(eintraege_, suche()); }
QString LizenzenAnsicht::kopfzeile() { return {}; }
QString LizenzenAnsicht::suche() const { return suchfeld_->text(); }
void LizenzenAnsicht::setzeSuche(const QString& suche) { suchfeld_->setText(suche); }
QString LizenzenAnsicht::anzahlText() const { return anzahl_->text(); }
void LizenzenAnsicht::lizenztexteOeffnen() {}
void LizenzenAnsicht::fuellen() {}

}  // namespace morvelle
