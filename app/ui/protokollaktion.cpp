#include "ui/protokollaktion.hpp"

namespace morvelle::Protokollaktion {

// first cut: the declarations stand, the actions follow
Umgebung echteUmgebung(QWidget*) { return {}; }
QString protokollOrdner(const QString&) { return {}; }
void imDateimanagerZeigen(const QString&, const std::function<void(const QString&)>&) {}
std::optional<Datei> erzeugen(const AppZustand&, const Umgebung&) { return std::nullopt; }
void anzeigen(const AppZustand&, const Umgebung&) {}
void sichern(const AppZustand&, const Umgebung&) {}
void drucken(const AppZustand&, const Umgebung&) {}

}  // namespace morvelle::Protokollaktion
