// The list of open-source components the app and its checker use, read from the app's resources,
// and the window content that shows it.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <expected>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvelle {

struct Drittanbieter {
    QString gruppe;
    QString name;
    QString version;
    QString lizenz;
    QString urheber;
    QString quelle;
    QString zweck;

    // tells rows apart: name and version, no separator
    QString identitaet() const { return name + version; }

    // Folders searched for "drittanbieter.json", in order: the install's share/morvelle/Lizenzen
    // next to the program's folder, then the source tree's app/Lizenzen recorded at build time.
    static QStringList kandidaten();
    // the first candidate holding "drittanbieter.json"
    static std::optional<QString> ordner(const QStringList& kandidaten = Drittanbieter::kandidaten());
    // Strict: one JSON array of objects, each with the seven keys as strings; other keys are
    // ignored. Anything else is an error with a short reason.
    static std::expected<QList<Drittanbieter>, QString> lesen(QByteArrayView json);
    // the list in `ordner`; empty when there is none, it cannot be read or it does not decode
    static QList<Drittanbieter> laden(const QStringList& kandidaten = Drittanbieter::kandidaten());

    friend bool operator==(const Drittanbieter&, const Drittanbieter&) = default;
};
size_t qHash(const Drittanbieter&, size_t seed = 0) noexcept;

struct LizenzGruppe {
    QString name;
    QList<Drittanbieter> eintraege;
    friend bool operator==(const LizenzGruppe&, const LizenzGruppe&) = default;
};

// The licence window's content: header, grouped list and search field.
class LizenzenAnsicht : public QWidget {
    Q_OBJECT

public:
    explicit LizenzenAnsicht(const QList<Drittanbieter>& eintraege, QWidget* eltern = nullptr);

    // entries whose name, licence or authors contain `suche` (case-insensitive), grouped in
    // the order the groups first appear
    static QList<LizenzGruppe> gruppen(const QList<Drittanbieter>& eintraege, const QString& suche);
    QList<LizenzGruppe> gruppen() const;

    // "Kostenlose Version – Prüfung ohne Gewähr. Version … · <maker>"
    static QString kopfzeile();
    // the thanks below the header, which the about box repeats
    static QString dank();

    const QList<Drittanbieter>& eintraege() const { return eintraege_; }
    QString suche() const;
    void setzeSuche(const QString& suche);
    QLineEdit* suchfeld() const { return suchfeld_; }
    QString anzahlText() const;
    QScrollArea* liste() const { return liste_; }

    // opens Lizenztexte.txt with the desktop's default application; nothing without a folder
    static void lizenztexteOeffnen();

private:
    void fuellen();

    QList<Drittanbieter> eintraege_;
    QLineEdit* suchfeld_;
    QLabel* anzahl_;
    QScrollArea* liste_;
    QVBoxLayout* zeilen_;
};

}  // namespace morvelle
