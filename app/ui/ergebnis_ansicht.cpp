/*
 * Shows the result of one checked file: a head with status, counts and what the check was based
 * on, above a scrolling list of messages grouped by check. A new result goes through setzen() to
 * aufbauen(), which replaces head and scroll area and then calls listeAufbauen(). That turns the
 * result into a queue of functions, each making one row; weiterBauen() runs them in steps and
 * nachladen() asks for the next step while the user scrolls. The hints flag is kept by the view
 * and mirrored in the head's checkbox; changing it rebuilds only the list. Copying, from the head
 * or a row, works on the stored data and not on the labels.
 */
#include "ui/ergebnis_ansicht.hpp"

#include "ui/symbole.hpp"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace morvelle {

namespace {

const QString punkt = QStringLiteral(" · ");

// Keeps the parts that are set, in order, so that a join leaves no empty line or stray dot for a
// missing one. A part that is set but empty is kept.
QStringList vorhandene(std::initializer_list<std::optional<QString>> teile) {
    QStringList da;
    for (const auto& t : teile)
        if (t) da << *t;
    return da;
}

// With this policy Qt passes the context menu event on to the parent, so in a message row it
// reaches MeldungZeile::contextMenuEvent. A selectable QLabel would otherwise open a copy menu of
// its own. Titles and fixed words pass false for `waehlbar`.
QLabel* text(const QString& inhalt, QWidget* eltern, bool waehlbar = true) {
    QLabel* l = schlichtesLabel(inhalt, eltern, waehlbar);
    // a right click belongs to the row, whose menu copies the whole message
    l->setContextMenuPolicy(Qt::NoContextMenu);
    return l;
}

// Removes the tokens of `muster` together with the separators that follow (or, at the end,
// precede) them from a Qt date or time format.
QString ohne(QString format, const QString& muster) {
    static const QRegularExpression zeichen(QStringLiteral("[A-Za-z]"));
    // `muster` goes into the expression as it is, so "t+" matches a run of any length. The class
    // after it stops at letters and quotes, which keeps the next token and quoted literals whole:
    // "dddd, d. MMMM yyyy" without "dddd" becomes "d. MMMM yyyy". For a token at the end,
    // "HH:mm:ss t" first becomes "HH:mm:ss " and the loop below takes the space.
    const QRegularExpression token(QStringLiteral("%1[^A-Za-z']*").arg(muster));
    format.remove(token);
    // a separator left dangling at the end
    while (!format.isEmpty() && !format.back().isLetter() && format.back() != u'\'') format.chop(1);
    return format;
}

// The message path on at most two lines, shortened in the middle, whole in its tooltip.
class Pfad : public QLabel {
public:
    // Starts with the whole path, as the width is not known yet; the first resize shortens it.
    Pfad(const QString& voll, QWidget* eltern) : QLabel(eltern), voll_(voll) {
        setTextFormat(Qt::PlainText);
        setToolTip(voll);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setContextMenuPolicy(Qt::NoContextMenu);
        // the width comes from the row, not from the path's length
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(voll);
    }

protected:
    // Shortens from the stored whole path each time, not from what is shown, so characters come
    // back when the row gets wider.
    void resizeEvent(QResizeEvent* ereignis) override {
        QLabel::resizeEvent(ereignis);
        const QString gekuerzt = mitteGekuerzt(voll_, QFontMetricsF(font()), contentsRect().width());
        // Setting a label's text makes its layout compute again, which can resize it once more.
        // Skipping an unchanged text ends that round.
        if (gekuerzt != text()) setText(gekuerzt);
    }

private:
    QString voll_;
};

}  // namespace

// Gives either messages or a substitute line, not both and not neither, so a check's heading is
// never left alone. The substitute tells two cases apart: a check with two hints and the box off
// reads "Nur Hinweise (ausgeblendet)", one without messages reads "Keine Meldungen".
PruefungZeilen pruefungZeilen(const Pruefung& pruefung, bool hinweiseZeigen) {
    PruefungZeilen z;
    for (const Meldung& m : pruefung.meldungenSortiert())
        if (hinweiseZeigen || m.schwere != Schwere::information) z.meldungen << m;
    if (z.meldungen.isEmpty())
        z.ersatz = pruefung.meldungen.isEmpty() ? QStringLiteral("Keine Meldungen")
                                                : QStringLiteral("Nur Hinweise (ausgeblendet)");
    return z;
}

// Rule, text and path on a line each; a message without rule and path is just its text.
QString meldungText(const Meldung& meldung) {
    return vorhandene({meldung.regel, meldung.text, meldung.pfad}).join(u'\n');
}

// Takes the locale's own formats and strips them, so order and punctuation stay those of the
// locale.
QString zeitpunktText(const QDateTime& zeitpunkt, const QLocale& locale) {
    // the locale's long forms without weekday and zone, the month abbreviated
    QString datum = ohne(locale.dateFormat(QLocale::LongFormat), QStringLiteral("dddd"));
    // Has to come after the weekday is gone only for reading's sake; what counts is that the
    // format is changed here and not the finished text, whose month names differ by language.
    datum.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QString zeit = ohne(locale.timeFormat(QLocale::LongFormat), QStringLiteral("t+"));
    // Date and time are both taken from the converted value. 23:30 UTC is 00:30 on the next day
    // one hour further east, and a date from the unconverted value would then be a day behind.
    const QDateTime lokal = zeitpunkt.toLocalTime();
    return locale.toString(lokal.date(), datum) + QStringLiteral(", ") + locale.toString(lokal.time(), zeit);
}

// Fills lines from the front, and only if text is left over replaces the last line by the
// shortened end. With 30 characters, 10 to a line and two lines, the first keeps characters 0 to 9
// and the second shows "…" and about the last nine. Text that fits comes back whole, with line
// breaks put in. With one line only the end remains.
QString mitteGekuerzt(const QString& text, const QFontMetricsF& masse, qreal breite, int zeilen) {
    // Without this, zero lines would skip the loop below and removeLast() would meet an empty
    // list.
    if (text.isEmpty() || zeilen < 1) return text;
    // the longest start of `rest` that fits the width, at least one character so a line never
    // stays empty
    const auto passend = [&](QStringView rest) {
        // Binary search for the largest length that fits; `unten` either fits or is 1. With 8
        // characters of which 5 fit, it tries 5 (fits), 7 (too wide), 6 (too wide) and ends at 5.
        // `rest` must not be empty, which the loop below sees to.
        qsizetype unten = 1;
        qsizetype oben = rest.size();
        while (unten < oben) {
            // Rounded up so that each step gets closer: with 5 and 6 left, rounding down would try
            // 5 again and again.
            const qsizetype mitte = (unten + oben + 1) / 2;
            if (masse.horizontalAdvance(rest.first(mitte).toString()) <= breite) unten = mitte;
            else oben = mitte - 1;
        }
        // never split a surrogate pair
        if (unten < rest.size() && rest[unten - 1].isHighSurrogate()) ++unten;
        return unten;
    };
    QStringList teile;
    QStringView rest(text);
    while (!rest.isEmpty() && teile.size() < zeilen) {
        const qsizetype n = passend(rest);
        teile << rest.first(n).toString();
        rest = rest.sliced(n);
    }
    if (rest.isEmpty()) return teile.join(u'\n');
    // the last line gives up its start and shows the end of the text behind "…"
    teile.removeLast();
    // The kept lines are cut from the text without gaps, so their lengths add up to the index
    // where the last line starts. Summed before joining, as the line breaks are not part of the
    // text.
    const qsizetype anfang = std::accumulate(teile.cbegin(), teile.cend(), qsizetype{0},
                                             [](qsizetype n, const QString& t) { return n + t.size(); });
    teile << masse.elidedText(text.sliced(anfang), Qt::ElideLeft, breite);
    return teile.join(u'\n');
}

void inZwischenablage(const QString& text) {
    QClipboard* ablage = QGuiApplication::clipboard();
    ablage->clear();
    ablage->setText(text);
}

// The rows as plain data, apart from the widget. Without a basis there are none, even if the
// invoice's identity is known.
QList<GrundlageZeile> GrundlageTafel::zeilen(const Ergebnis& ergebnis, const QLocale& locale) {
    if (!ergebnis.grundlage) return {};
    const Pruefgrundlage& g = *ergebnis.grundlage;
    QList<GrundlageZeile> z;
    // Needs both an identity and some text in it, otherwise the row is left out.
    if (ergebnis.rechnung)
        if (const auto r = ergebnis.rechnung->zusammenfassung()) z << GrundlageZeile{QStringLiteral("Rechnung"), *r};
    const auto regeln = g.regelnGeprueft ? std::optional(QString::number(*g.regelnGeprueft) + QStringLiteral(" Regeln"))
                                         : std::nullopt;
    // This row and the one for the program are listed whenever there is a basis; the others only
    // when they have something to say. A missing half takes its dot along: "XRechnung 3.0 · 120
    // Regeln" or just "XRechnung 3.0".
    z << GrundlageZeile{QStringLiteral("Geprüft nach"), vorhandene({g.profil, regeln}).join(punkt)};
    // Shown only where the invoice claims something other than what it was checked against, which
    // is the case worth noticing.
    if (g.erklaert && g.erklaert != g.profil) z << GrundlageZeile{QStringLiteral("Profil laut Rechnung"), *g.erklaert};
    if (g.ausgabe) z << GrundlageZeile{QStringLiteral("Norm"), *g.ausgabe};
    if (!g.regelstaende.isEmpty()) z << GrundlageZeile{QStringLiteral("Regelstände"), g.regelstaende.join(u", ")};
    const auto zeit = ergebnis.zeitpunkt ? std::optional(zeitpunktText(*ergebnis.zeitpunkt, locale)) : std::nullopt;
    z << GrundlageZeile{QStringLiteral("Prüfprogramm"), vorhandene({g.programm, zeit}).join(punkt)};
    return z;
}

// The head adds this panel for each result. Without a basis no labels are made and the panel hides
// itself, so the layout gives it no room.
GrundlageTafel::GrundlageTafel(const Ergebnis& ergebnis, QWidget* eltern) : QWidget(eltern) {
    // Qualified because the new variable has the same name and hides the function from its own
    // initializer on.
    const QList<GrundlageZeile> zeilen = GrundlageTafel::zeilen(ergebnis);
    auto* gitter = new QGridLayout(this);
    gitter->setHorizontalSpacing(12);
    gitter->setVerticalSpacing(3);
    gitter->setContentsMargins(10, 10, 10, 10);
    const QFont callout = schrift(Textstil::callout, font());
    for (int i = 0; i < zeilen.size(); ++i) {
        QLabel* label = text(zeilen[i].label, this);
        einfaerben(*label, Systemfarbe::sekundaer);
        QLabel* wert = text(zeilen[i].wert, this);
        wert->setWordWrap(true);
        for (QLabel* l : {label, wert}) l->setFont(callout);
        gitter->addWidget(label, i, 0, Qt::AlignTop);
        // no alignment: a wrapping value takes the whole column, not its narrow hint
        gitter->addWidget(wert, i, 1);
    }
    // Extra width goes to the values, so the label column stays as narrow as its longest label.
    gitter->setColumnStretch(1, 1);
    // nothing at all without a basis
    if (!ergebnis.grundlage) setVisible(false);
}

// Paints only the tinted ground; the labels are child widgets and appear on top of it.
void GrundlageTafel::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    QColor grund = farbe(Systemfarbe::sekundaer);
    // Scales the colour's own alpha instead of replacing it, so a colour that is already half
    // transparent ends at 0.04, not 0.08.
    grund.setAlphaF(grund.alphaF() * 0.08f);
    QPainterPath flaeche;
    flaeche.addRoundedRect(QRectF(rect()), 8, 8);
    maler.fillPath(flaeche, grund);
}

// Errors are named even at 0, warnings only from 1 on and with their own singular: "XML · 0
// Fehler" or "XML · 2 Fehler · 1 Warnung". A kind other than "pdf" counts as XML.
QString ErgebnisKopf::details(const Ergebnis& ergebnis) {
    QStringList teile{ergebnis.art == QStringLiteral("pdf") ? QStringLiteral("ZUGFeRD / Factur-X (PDF)")
                                                            : QStringLiteral("XML")};
    const qint64 fehler = ergebnis.anzahlFehler();
    teile << QString::number(fehler) + QStringLiteral(" Fehler");
    const qint64 warnungen = ergebnis.anzahlWarnungen();
    if (warnungen == 1) teile << QStringLiteral("1 Warnung");
    else if (warnungen > 1) teile << QString::number(warnungen) + QStringLiteral(" Warnungen");
    return teile.join(punkt);
}

// The two controls are made in the initializer list and placed at the end of the body. The labels
// get object names so they can be found from outside without members for them.
ErgebnisKopf::ErgebnisKopf(const QUrl& datei, const Ergebnis& ergebnis, bool hinweiseZeigen, QWidget* eltern)
    : QWidget(eltern), ergebnis_(ergebnis), kopieren_(new QPushButton(QStringLiteral("Bericht kopieren"), this)),
      hinweise_(new QCheckBox(QStringLiteral("Hinweise zeigen"), this)) {
    auto* stapel = new QVBoxLayout(this);
    stapel->setSpacing(10);
    stapel->setContentsMargins(20, 14, 20, 14);

    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(14);
    reihe->addWidget(new StatusSymbol(ergebnis.status, 40, this), 0, Qt::AlignVCenter);

    auto* texte = new QVBoxLayout;
    texte->setSpacing(3);
    QFont titelSchrift = schrift(Textstil::titel2, font());
    titelSchrift.setWeight(QFont::DemiBold);
    QLabel* titel = text(statusBild(ergebnis.status).titel, this, false);
    titel->setObjectName(QStringLiteral("titel"));
    titel->setFont(titelSchrift);
    QLabel* name = text(datei.fileName(), this);
    name->setObjectName(QStringLiteral("datei"));
    name->setFont(schrift(Textstil::headline, font()));
    einfaerben(*name, Systemfarbe::sekundaer);
    QLabel* details = text(ErgebnisKopf::details(ergebnis), this);
    details->setObjectName(QStringLiteral("details"));
    details->setFont(schrift(Textstil::callout, font()));
    einfaerben(*details, Systemfarbe::sekundaer);
    for (QLabel* l : {titel, name, details}) texte->addWidget(l);
    reihe->addLayout(texte, 1);

    auto* knoepfe = new QVBoxLayout;
    knoepfe->setSpacing(6);
    // Drawn with 32 pixels a side and shown at 16 points, so the icon stays sharp on dense
    // screens. The ratio is set only after drawing; set earlier, the painter would count in points
    // and the 32 wide rectangle would overshoot the picture.
    QPixmap bild(32, 32);
    bild.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and passed on to the icon.
        QPainter maler(&bild);
        symbolZeichnen(maler, QRectF(0, 0, 32, 32), Symbol::dokumente, palette().color(QPalette::ButtonText));
    }
    bild.setDevicePixelRatio(2);
    kopieren_->setIcon(QIcon(bild));
    kopieren_->setToolTip(QStringLiteral("Ergebnis als Text in die Zwischenablage kopieren"));
    connect(kopieren_, &QPushButton::clicked, this, &ErgebnisKopf::kopieren);
    // Set before the signal is connected, so the starting state is not reported as a change by the
    // user.
    hinweise_->setChecked(hinweiseZeigen);
    connect(hinweise_, &QCheckBox::toggled, this, &ErgebnisKopf::hinweiseZeigenGeaendert);
    knoepfe->addWidget(kopieren_, 0, Qt::AlignRight);
    knoepfe->addWidget(hinweise_, 0, Qt::AlignRight);
    reihe->addLayout(knoepfe);
    stapel->addLayout(reihe);

    stapel->addWidget(new GrundlageTafel(ergebnis, this));
}

// The report is made from the result alone, so it is the same whether hints are shown or hidden.
void ErgebnisKopf::kopieren() { inZwischenablage(ergebnis_.bericht()); }

PruefungKopf::PruefungKopf(const Pruefung& pruefung, QWidget* eltern) : QWidget(eltern) {
    // Set on the widget and not on each label: Qt hands a font down to children that have none of
    // their own.
    setFont(schrift(Textstil::headline, font()));
    auto* reihe = new QHBoxLayout(this);
    reihe->setSpacing(6);
    reihe->setContentsMargins(4, 10, 4, 4);
    reihe->addWidget(new StatusSymbol(pruefung.status, 13, this));
    reihe->addWidget(text(pruefung.titel, this, false));
    reihe->addStretch(1);
    QLabel* wort = text(statusBild(pruefung.status).wort, this, false);
    einfaerben(*wort, Systemfarbe::sekundaer);
    reihe->addWidget(wort);
}

// Labels for rule and path exist only if the message has them, so code that looks them up by
// object name has to expect null. The severity word and the text are there in each row.
MeldungZeile::MeldungZeile(const Meldung& meldung, QWidget* eltern) : QWidget(eltern), meldung_(meldung) {
    auto* reihe = new QHBoxLayout(this);
    reihe->setSpacing(8);
    reihe->setContentsMargins(8, 3, 8, 3);
    auto* symbol = new SchwereSymbol(meldung.schwere, this);
    // in line with the first text line: the rule is set in the body size
    reihe->addWidget(symbol, 0, Qt::AlignTop);

    auto* texte = new QVBoxLayout;
    texte->setSpacing(3);
    auto* kopf = new QHBoxLayout;
    kopf->setSpacing(6);
    if (meldung.regel) {
        QLabel* regel = text(*meldung.regel, this);
        regel->setObjectName(QStringLiteral("regel"));
        QFont fest = festSchrift(Textstil::body, font());
        fest.setWeight(QFont::DemiBold);
        regel->setFont(fest);
        kopf->addWidget(regel);
    }
    QLabel* wort = text(schwereBild(meldung.schwere).wort, this);
    wort->setObjectName(QStringLiteral("schwere"));
    wort->setFont(schrift(Textstil::caption, font()));
    einfaerben(*wort, Systemfarbe::sekundaer);
    kopf->addWidget(wort);
    kopf->addStretch(1);
    texte->addLayout(kopf);

    QLabel* inhalt = text(meldung.text, this);
    inhalt->setObjectName(QStringLiteral("text"));
    // Wrapping makes the row's height depend on its width, so a long message grows downwards
    // instead of widening the list.
    inhalt->setWordWrap(true);
    texte->addWidget(inhalt);
    if (meldung.pfad) {
        auto* pfad = new Pfad(*meldung.pfad, this);
        pfad->setObjectName(QStringLiteral("pfad"));
        pfad->setFont(festSchrift(Textstil::caption, font()));
        einfaerben(*pfad, Systemfarbe::sekundaer);
        texte->addWidget(pfad);
    }
    reihe->addLayout(texte, 1);

    // The row owns the action, and adding it to the row is what puts it into the menu opened by
    // contextMenuEvent().
    auto* aktion = new QAction(QStringLiteral("Meldung kopieren"), this);
    connect(aktion, &QAction::triggered, this, &MeldungZeile::kopieren);
    addAction(aktion);
}

void MeldungZeile::kopieren() { inZwischenablage(meldungText(meldung_)); }

// Offers the row's own actions, so an action added to the row later appears without a change here.
// Right clicks on its labels arrive here as well.
void MeldungZeile::contextMenuEvent(QContextMenuEvent* ereignis) {
    QMenu::exec(actions(), ereignis->globalPos(), nullptr, this);
}

// The frame layout is made in the initializer list because aufbauen() empties and fills it and
// needs it from the first call on.
ErgebnisAnsicht::ErgebnisAnsicht(const QUrl& datei, const Ergebnis& ergebnis, QWidget* eltern)
    : QWidget(eltern), datei_(datei), ergebnis_(ergebnis), rahmen_(new QVBoxLayout(this)) {
    rahmen_->setSpacing(0);
    rahmen_->setContentsMargins(0, 0, 0, 0);
    aufbauen();
}

// An equal result changes nothing, which keeps the scroll position, the selected text and the rows
// made so far; a rebuild loses them. The hints flag is not touched and carries over to the next
// file.
void ErgebnisAnsicht::setzen(const QUrl& datei, const Ergebnis& ergebnis) {
    if (datei == datei_ && ergebnis == ergebnis_) return;
    datei_ = datei;
    ergebnis_ = ergebnis;
    aufbauen();
}

// Reached from code and from the checkbox. Called from code, setChecked() fires the signal and
// comes back here, where the first line ends it because the flag is set before. Only the list is
// rebuilt: the call may come from the checkbox's own signal, and a new head would delete the
// sender in the middle of it.
void ErgebnisAnsicht::setzeHinweiseZeigen(bool zeigen) {
    if (zeigen == hinweiseZeigen_) return;
    hinweiseZeigen_ = zeigen;
    kopf_->hinweiseBox()->setChecked(zeigen);  // no echo: the flag already holds
    listeAufbauen();
}

void ErgebnisAnsicht::aufbauen() {
    // built anew whole: a result does not change often, and widgets are the simplest way to
    // give every row wrapping, selectable text
    while (QLayoutItem* alt = rahmen_->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted, the widget first while the
        // item can still name it. Until they are assigned again below, kopf_ and flaeche_ point to
        // deleted widgets and must not be used.
        delete alt->widget();
        delete alt;
    }
    kopf_ = new ErgebnisKopf(datei_, ergebnis_, hinweiseZeigen_, this);
    connect(kopf_, &ErgebnisKopf::hinweiseZeigenGeaendert, this, &ErgebnisAnsicht::setzeHinweiseZeigen);
    rahmen_->addWidget(kopf_);
    rahmen_->addWidget(trennlinie(this));

    flaeche_ = new QScrollArea(this);
    flaeche_->setWidgetResizable(true);
    flaeche_->setFrameShape(QFrame::NoFrame);
    rahmen_->addWidget(flaeche_, 1);
    listeAufbauen();
}

// Needs flaeche_ and also runs alone when the hints flag changes. The rows' functions, the count
// of those made and the list widget belong together and are renewed together.
void ErgebnisAnsicht::listeAufbauen() {
    liste_ = new QWidget;
    liste_->setObjectName(QStringLiteral("liste"));
    liste_->setBackgroundRole(QPalette::Base);
    liste_->setAutoFillBackground(true);
    zeilen_ = new QVBoxLayout(liste_);
    zeilen_->setContentsMargins(12, 8, 12, 12);
    zeilen_->setSpacing(0);
    // This stretch stays the last item: it holds a short list at the top, and weiterBauen()
    // inserts in front of it.
    zeilen_->addStretch(1);

    // A result may hold thousands of messages, and a row of selectable, wrapping texts costs:
    // rows are only listed here and made in steps as the user scrolls down.
    QWidget* liste = liste_;
    // The old functions hold a pointer to the old list, which is deleted further down, so they
    // have to go before the next step runs.
    bausteine_.clear();
    gebaut_ = 0;
    // The failure of the whole result stands above the checks. Its text is copied into the
    // function, as the row is made later.
    if (ergebnis_.fehler)
        bausteine_ << [liste, inhalt = *ergebnis_.fehler]() -> QWidget* {
            auto* zeile = new QWidget(liste);
            auto* reihe = new QHBoxLayout(zeile);
            reihe->setContentsMargins(8, 6, 8, 6);
            reihe->setSpacing(8);
            reihe->addWidget(
                new SymbolBild(Symbol::dreieckAusruf, farbe(Systemfarbe::orange), zeile->fontMetrics().ascent(), zeile),
                0, Qt::AlignTop);
            QLabel* fehler = text(inhalt, zeile);
            fehler->setObjectName(QStringLiteral("fehler"));
            fehler->setWordWrap(true);
            einfaerben(*fehler, Systemfarbe::orange);
            reihe->addWidget(fehler, 1);
            return zeile;
        };
    // Each function holds copies of the check or message it shows, not references: it may run long
    // after this loop, when the loop's variables are gone.
    for (const Pruefung& p : ergebnis_.pruefungen) {
        bausteine_ << [liste, p]() -> QWidget* { return new PruefungKopf(p, liste); };
        const PruefungZeilen inhalt = pruefungZeilen(p, hinweiseZeigen_);
        if (inhalt.ersatz)
            bausteine_ << [liste, wort = *inhalt.ersatz]() -> QWidget* {
                QLabel* ersatz = text(wort, liste, false);
                ersatz->setObjectName(QStringLiteral("ersatz"));
                ersatz->setContentsMargins(8, 3, 8, 3);
                einfaerben(*ersatz, Systemfarbe::sekundaer);
                return ersatz;
            };
        // The stripes start anew under each heading: row 0 has the base colour, row 1 the
        // alternate one, row 2 the base again.
        for (qsizetype i = 0; i < inhalt.meldungen.size(); ++i)
            bausteine_ << [liste, m = inhalt.meldungen[i], gerade = i % 2 == 0]() -> QWidget* {
                auto* zeile = new MeldungZeile(m, liste);
                zeile->setBackgroundRole(gerade ? QPalette::Base : QPalette::AlternateBase);
                zeile->setAutoFillBackground(true);
                return zeile;
            };
    }
    flaeche_->setWidget(liste_);  // deletes the previous list
    // The first step runs at once, so the top of the list is there without a scroll event.
    weiterBauen();
    QScrollBar* leiste = flaeche_->verticalScrollBar();
    // When only the list is rebuilt, the scroll bar is still the same one. Without the unique
    // connection each change of the hints flag would add another call of nachladen() per movement.
    connect(leiste, &QScrollBar::valueChanged, this, &ErgebnisAnsicht::nachladen, Qt::UniqueConnection);
    // New rows or a new window height change the range, which asks again. So one step that leaves
    // too little below is followed by the next, even if the user does not scroll.
    connect(leiste, &QScrollBar::rangeChanged, this, &ErgebnisAnsicht::nachladen, Qt::UniqueConnection);
}

// Makes the next rows and remembers how far it got; the last step is shorter. If a step were 50
// rows, 120 functions would be run as 50, 50 and 20. Inserting at count() - 1 puts each row behind
// the earlier ones but before the stretch.
void ErgebnisAnsicht::weiterBauen() {
    const qsizetype bis = std::min(gebaut_ + zeilenJeSchritt, bausteine_.size());
    for (; gebaut_ < bis; ++gebaut_) zeilen_->insertWidget(zeilen_->count() - 1, bausteine_[gebaut_]());
}

void ErgebnisAnsicht::nachladen() {
    // less than two pages left below what is seen
    const QScrollBar* leiste = flaeche_->verticalScrollBar();
    // With a page of 400 and a maximum of 2000, position 1300 leaves 700, less than 800, and
    // builds on; position 1200 leaves exactly 800 and does not. The first condition ends the chain
    // of range changes once the last row is made.
    if (gebaut_ < bausteine_.size() && leiste->maximum() - leiste->value() < 2 * leiste->pageStep()) weiterBauen();
}

}  // namespace morvelle
