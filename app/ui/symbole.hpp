// The small status and severity symbols, drawn by ourselves with QPainter so that they look the
// same on every desktop, with or without an icon theme; with them the colours and text styles
// of the screen views.
#pragma once

#include "core/ergebnis.hpp"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPainter;
class QTimer;

namespace morvelle {

// The named colours the screen views use; one table, independent of the desktop's palette.
// The house colours of the printed report are BrenvikCI's, not these.
enum class Systemfarbe : std::uint8_t { gruen, rot, orange, gelb, blau, weiss, sekundaer };
QColor farbe(Systemfarbe);
// a style sheet that sets the text colour
QString farbStil(Systemfarbe);
// Sets the text colour through the palette: much cheaper than a style sheet per label, which
// counts when a result lists thousands of messages.
void einfaerben(QWidget& w, Systemfarbe);

// the platform's text styles, relative to the application's body font
enum class Textstil : std::uint8_t { titel2, headline, body, callout, caption };
QFont schrift(Textstil stil, const QFont& basis);
// the system's fixed-pitch face at the size and weight of `stil`
QFont festSchrift(Textstil stil, const QFont& basis);

// A label that shows `inhalt` as plain text: checker and file texts are never read as markup.
QLabel* schlichtesLabel(const QString& inhalt, QWidget* eltern, bool waehlbar = false);
// a horizontal divider
QWidget* trennlinie(QWidget* eltern);

// the shapes our symbols are made of
enum class Symbol : std::uint8_t {
    siegelHaken,     // a sealed badge with a check mark
    achteckKreuz,    // an octagon with a cross
    dreieckAusruf,   // a triangle with an exclamation mark
    kreisKreuz,      // a disc with a cross
    kreisInfo,       // a disc with an "i"
    uhr,             // a clock face
    dokumente,       // two sheets, for copying
    dreieckRahmen,   // the outline of a triangle with an exclamation mark
};

// Draws `symbol` fitted into `rahmen`. With `zeichen` the mark (hook, cross, "!") is painted in
// that colour over the shape in `form`; without it the mark is cut out of the shape.
void symbolZeichnen(QPainter& maler, const QRectF& rahmen, Symbol symbol, const QColor& form,
                    const std::optional<QColor>& zeichen = std::nullopt);

// What a status looks like and how it is named.
struct StatusBild {
    Symbol symbol;
    Systemfarbe farbe;   // the shape; the mark is white
    QString gesprochen;  // accessible name: "gültig", "ungültig", "nicht möglich"
    QString titel;       // header title: "Gültige E-Rechnung" ...
    QString wort;        // word of a check's header: "gültig" ...
};
StatusBild statusBild(Status);

struct SchwereBild {
    Symbol symbol;
    Systemfarbe farbe;
    QString wort;  // accessible name and the word beside a rule: "Schwerer Fehler" ...
};
SchwereBild schwereBild(Schwere);

// the status symbol as an icon, for item views
QIcon statusIcon(Status status, int groesse = 16);
// what StatusSymbol and Drehrad draw, for item delegates; `schritt` turns the spinner
void statusZeichnen(QPainter& maler, const QRectF& rahmen, Status status);
void drehradZeichnen(QPainter& maler, const QRectF& rahmen, int schritt);
// the spinner's accessible name
QString drehradName();

// The symbol of a result's or a check's status: white mark on the status colour.
class StatusSymbol : public QWidget {
    Q_OBJECT

public:
    explicit StatusSymbol(Status status, int groesse, QWidget* eltern = nullptr);

    Status status() const { return status_; }
    void setzeStatus(Status status);
    int groesse() const { return groesse_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Status status_;
    int groesse_;
};

// The symbol of a message's severity in its colour, at the size of the surrounding text.
class SchwereSymbol : public QWidget {
    Q_OBJECT

public:
    explicit SchwereSymbol(Schwere schwere, QWidget* eltern = nullptr);

    Schwere schwere() const { return schwere_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Schwere schwere_;
};

// Any symbol in one colour, marks cut out, `groesse` square.
class SymbolBild : public QWidget {
    Q_OBJECT

public:
    SymbolBild(Symbol symbol, const QColor& farbe, int groesse, QWidget* eltern = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Symbol symbol_;
    QColor farbe_;
    int groesse_;
};

// A turning spinner for work in progress; turns only while visible.
class Drehrad : public QWidget {
    Q_OBJECT

public:
    explicit Drehrad(int groesse, QWidget* eltern = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;

private:
    int groesse_;
    int schritt_ = 0;
    QTimer* takt_;
};

}  // namespace morvelle
