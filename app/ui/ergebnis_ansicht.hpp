// The result of one checked file: a header with verdict, counts, copy button and basis table
// above one section per check with its messages.
#pragma once

#include "core/ergebnis.hpp"

#include <QDateTime>
#include <QFontMetricsF>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvelle {

// One grid row of the basis table.
struct GrundlageZeile {
    QString label;
    QString wert;
    friend bool operator==(const GrundlageZeile&, const GrundlageZeile&) = default;
};

// What a check's section shows: its rows, or the one text that stands in for none.
struct PruefungZeilen {
    QList<Meldung> meldungen;
    std::optional<QString> ersatz;  // "Nur Hinweise (ausgeblendet)" or "Keine Meldungen"
    friend bool operator==(const PruefungZeilen&, const PruefungZeilen&) = default;
};
PruefungZeilen pruefungZeilen(const Pruefung& pruefung, bool hinweiseZeigen);

// the text "Meldung kopieren" puts on the clipboard: rule, text and path present, one a line
QString meldungText(const Meldung& meldung);

// day, abbreviated month, year, hour, minute and second in the locale's order; no time zone
QString zeitpunktText(const QDateTime& zeitpunkt, const QLocale& locale = QLocale());

// `text` on at most `zeilen` lines of `breite`; what does not fit is left out in the middle and
// stands as "…". Lines are separated by "\n".
QString mitteGekuerzt(const QString& text, const QFontMetricsF& masse, qreal breite, int zeilen = 2);

// Clears the clipboard and puts `text` on it as plain text.
void inZwischenablage(const QString& text);

// The basis of the check as a grid of label and value; hidden when the result has no basis.
class GrundlageTafel : public QWidget {
    Q_OBJECT

public:
    explicit GrundlageTafel(const Ergebnis& ergebnis, QWidget* eltern = nullptr);

    // the rows in order; empty when the result has no basis
    static QList<GrundlageZeile> zeilen(const Ergebnis& ergebnis, const QLocale& locale = QLocale());

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

class ErgebnisKopf : public QWidget {
    Q_OBJECT

public:
    ErgebnisKopf(const QUrl& datei, const Ergebnis& ergebnis, bool hinweiseZeigen, QWidget* eltern = nullptr);

    // "XML · 0 Fehler", "ZUGFeRD / Factur-X (PDF) · 1 Fehler · 2 Warnungen"
    static QString details(const Ergebnis& ergebnis);

    QPushButton* kopierKnopf() const { return kopieren_; }
    QCheckBox* hinweiseBox() const { return hinweise_; }
    // puts the whole report text on the clipboard
    void kopieren();

signals:
    void hinweiseZeigenGeaendert(bool zeigen);

private:
    Ergebnis ergebnis_;
    QPushButton* kopieren_;
    QCheckBox* hinweise_;
};

// The header of one check's section.
class PruefungKopf : public QWidget {
    Q_OBJECT

public:
    explicit PruefungKopf(const Pruefung& pruefung, QWidget* eltern = nullptr);
};

// One message: severity symbol, rule and severity word, text and path; the context menu copies it.
class MeldungZeile : public QWidget {
    Q_OBJECT

public:
    explicit MeldungZeile(const Meldung& meldung, QWidget* eltern = nullptr);

    const Meldung& meldung() const { return meldung_; }
    void kopieren();

protected:
    void contextMenuEvent(QContextMenuEvent* ereignis) override;

private:
    Meldung meldung_;
};

// The whole result of one file. `hinweiseZeigen` starts true and survives `setzen`.
class ErgebnisAnsicht : public QWidget {
    Q_OBJECT

public:
    ErgebnisAnsicht(const QUrl& datei, const Ergebnis& ergebnis, QWidget* eltern = nullptr);

    void setzen(const QUrl& datei, const Ergebnis& ergebnis);
    const QUrl& datei() const { return datei_; }
    const Ergebnis& ergebnis() const { return ergebnis_; }
    bool hinweiseZeigen() const { return hinweiseZeigen_; }
    void setzeHinweiseZeigen(bool zeigen);

    ErgebnisKopf* kopf() const { return kopf_; }

    // rows are made in steps of this many as the list scrolls towards its end
    static constexpr qsizetype zeilenJeSchritt = 100;

private:
    void aufbauen();
    void listeAufbauen();
    void weiterBauen();
    void nachladen();

    QUrl datei_;
    Ergebnis ergebnis_;
    bool hinweiseZeigen_ = true;
    QVBoxLayout* rahmen_;
    ErgebnisKopf* kopf_ = nullptr;
    QScrollArea* flaeche_ = nullptr;
    QWidget* liste_ = nullptr;
    QVBoxLayout* zeilen_ = nullptr;
    // the rows of the list in order, each made when it is first needed
    QList<std::function<QWidget*()>> bausteine_;
    qsizetype gebaut_ = 0;
};

}  // namespace morvelle
