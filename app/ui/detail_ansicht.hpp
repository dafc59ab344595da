// What the main window's detail column shows for the selection, the overview of several files
// and the counter row under the file list. All of them follow AppZustand's signals.
#pragma once

#include "core/app_zustand.hpp"
#include "core/ergebnis.hpp"
#include "ui/symbole.hpp"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <variant>

class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QTableWidget;
class QTimer;

namespace morvelle {

namespace detail {
struct Uebersicht {
    QList<AppZustand::Eintrag> eintraege;
    friend bool operator==(const Uebersicht&, const Uebersicht&) = default;
};
struct Pruefe {
    QUrl datei;
    friend bool operator==(const Pruefe&, const Pruefe&) = default;
};
struct Fehler {
    QUrl datei;
    QString text;
    friend bool operator==(const Fehler&, const Fehler&) = default;
};
struct Ergebnis {
    QUrl datei;
    morvelle::Ergebnis ergebnis;
    friend bool operator==(const Ergebnis&, const Ergebnis&) = default;
};
}  // namespace detail
using DetailWahl = std::variant<detail::Uebersicht, detail::Pruefe, detail::Fehler, detail::Ergebnis>;

// by the selected entries (in list order) and, when none is selected, all entries
DetailWahl detailWahl(const QList<AppZustand::Eintrag>& ausgewaehlt, const QList<AppZustand::Eintrag>& alle);

// One row of the overview table. Without `status` the first cell is a spinner.
struct UebersichtZeile {
    std::optional<Status> status;
    QString datei;
    QString rechnung;
    QString profil;
    QString fehler;
    friend bool operator==(const UebersichtZeile&, const UebersichtZeile&) = default;
};
UebersichtZeile uebersichtZeile(const AppZustand::Eintrag& eintrag);

// One label of the counter row.
struct Zaehler {
    Symbol symbol;
    Systemfarbe farbe;  // of symbol and number
    qint64 anzahl = 0;
    friend bool operator==(const Zaehler&, const Zaehler&) = default;
};
// the labels shown, in order: valid and invalid always, failed and open only above 0
QList<Zaehler> sichtbareZaehler(const AppZustand::Zusammenfassung& summe);

class UebersichtAnsicht : public QWidget {
    Q_OBJECT

public:
    explicit UebersichtAnsicht(const QList<AppZustand::Eintrag>& eintraege, QWidget* eltern = nullptr);

    void setzen(const QList<AppZustand::Eintrag>& eintraege);
    QString titel() const;
    QString zusammenfassung() const;
    QTableWidget* tabelle() const { return tabelle_; }

private:
    QLabel* titel_;
    QLabel* zusammenfassung_;
    QTableWidget* tabelle_;
    // turns the spinners of open rows, which a delegate draws
    QTimer* takt_;
    int schritt_ = 0;
};

// one file waits or is being checked
class PruefeAnsicht : public QWidget {
    Q_OBJECT

public:
    explicit PruefeAnsicht(const QUrl& datei, QWidget* eltern = nullptr);
    QString text() const;

private:
    QLabel* text_;
};

// one file could not be checked
class FehlerAnsicht : public QWidget {
    Q_OBJECT

public:
    FehlerAnsicht(const QUrl& datei, const QString& text, QWidget* eltern = nullptr);
    QString beschreibung() const;

private:
    QLabel* beschreibung_;
};

// The detail column: follows the selection and the entries of `zustand`.
class DetailAnsicht : public QWidget {
    Q_OBJECT

public:
    explicit DetailAnsicht(AppZustand& zustand, QWidget* eltern = nullptr);

    // the view shown now
    QWidget* aktuell() const { return aktuell_; }
    void aktualisieren();

private:
    AppZustand& zustand_;
    QStackedLayout* stapel_;
    QWidget* aktuell_ = nullptr;
    std::optional<DetailWahl> gezeigt_;
};

// The counters of valid, invalid, not checkable and open files.
class ZusammenfassungsZeile : public QWidget {
    Q_OBJECT

public:
    explicit ZusammenfassungsZeile(AppZustand& zustand, QWidget* eltern = nullptr);

    void aktualisieren();
    // the numbers shown, in order, for tests and accessibility
    QStringList texte() const;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    AppZustand& zustand_;
    QHBoxLayout* reihe_;
};

}  // namespace morvelle
