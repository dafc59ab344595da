/*
 * Turns the state object's entries and selection into the widgets on screen. detailWahl and
 * uebersichtZeile are plain functions that decide what to show, and the views display it.
 * DetailAnsicht listens to two signals, compares the new choice with the one on screen and then
 * refills the current view or swaps in another. ZusammenfassungsZeile listens to the entries alone
 * and rebuilds its counters on each signal. A file still open has no status in its overview row,
 * and that gap drives both the spinner and the timer behind it.
 */
#include "ui/detail_ansicht.hpp"

#include "ui/ergebnis_ansicht.hpp"
#include "ui/pruefprotokoll.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace morvelle {

namespace {

const QString strich = QStringLiteral("–");

// The pointer leads into the entry itself, so it is good only while that entry lives and keeps its
// state. Null covers each state other than finished, a failed check included.
const Ergebnis* fertig(const AppZustand::Eintrag& e) {
    const auto* f = std::get_if<zustand::Fertig>(&e.stand);
    return f != nullptr ? &f->ergebnis : nullptr;
}

// The overview's first column: the status symbol or, while open, a spinner. Drawn by a
// delegate rather than a widget per row, so that thousands of rows stay cheap to refill.
class SymbolSpalte : public QStyledItemDelegate {
public:
    // Kept as a reference: each repaint reads the view's current step, and a timer tick need not
    // tell the delegate anything.
    SymbolSpalte(const int& schritt, QObject* eltern) : QStyledItemDelegate(eltern), schritt_(schritt) {}

    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base class paints first, as it lays down the row's background, which would otherwise
        // cover the symbol.
        QStyledItemDelegate::paint(maler, option, index);
        const QRectF feld(option.rect);
        const QRectF symbol(feld.center().x() - 6.5, feld.center().y() - 6.5, 13, 13);
        // An absent status means the file is still open. Testing isValid() rather than the number
        // keeps a status with the value 0 apart from that.
        const QVariant status = index.data(Qt::UserRole);
        if (status.isValid()) statusZeichnen(*maler, symbol, static_cast<Status>(status.toInt()));
        else drehradZeichnen(*maler, symbol.adjusted(0.5, 0.5, -0.5, -0.5), schritt_);
    }

private:
    const int& schritt_;
};

// the counters are told apart by their symbols; the clock counts the open files
QString zaehlerWort(Symbol s) {
    if (s == Symbol::siegelHaken) return QStringLiteral("gültig");
    if (s == Symbol::achteckKreuz) return QStringLiteral("ungültig");
    if (s == Symbol::dreieckAusruf) return QStringLiteral("nicht prüfbar");
    return QStringLiteral("offen");
}

}  // namespace

DetailWahl detailWahl(const QList<AppZustand::Eintrag>& ausgewaehlt, const QList<AppZustand::Eintrag>& alle) {
    // One selected file gets its own view; none or several get the overview. With nothing selected
    // it covers all files, even when there is just one or none.
    if (ausgewaehlt.isEmpty()) return detail::Uebersicht{alle};
    if (ausgewaehlt.size() > 1) return detail::Uebersicht{ausgewaehlt};
    const AppZustand::Eintrag& e = ausgewaehlt.front();
    return std::visit(
        [&](const auto& stand) -> DetailWahl {
            using S = std::decay_t<decltype(stand)>;
            // The branches return different types, so the lambda names DetailWahl as its result to
            // give visit a single one. States other than finished and failed count as being
            // checked.
            if constexpr (std::is_same_v<S, zustand::Fertig>) return detail::Ergebnis{e.url, stand.ergebnis};
            else if constexpr (std::is_same_v<S, zustand::Fehler>) return detail::Fehler{e.url, stand.text};
            else return detail::Pruefe{e.url};
        },
        e.stand);
}

UebersichtZeile uebersichtZeile(const AppZustand::Eintrag& eintrag) {
    UebersichtZeile z{.status = std::nullopt, .datei = eintrag.url.fileName(), .rechnung = strich, .profil = strich,
                      .fehler = strich};
    // A failed check has no result, so the row returns early below, with its symbol set and dashes
    // in the last three columns.
    if (std::holds_alternative<zustand::Fehler>(eintrag.stand)) z.status = Status::fehler;
    const Ergebnis* e = fertig(eintrag);
    if (e == nullptr) return z;
    z.status = e->status;
    if (e->rechnung)
        if (const auto r = e->rechnung->zusammenfassung()) z.rechnung = *r;
    if (const auto profil = e->geprueftesProfil()) z.profil = *profil;
    // a result whose check failed still has its count
    z.fehler = QString::number(e->anzahlFehler());
    // A finished file without errors thus shows 0, an unfinished one a dash.
    return z;
}

QList<Zaehler> sichtbareZaehler(const AppZustand::Zusammenfassung& summe) {
    // Valid and invalid are shown even at 0, the other two only when they count something: 3 valid
    // and 2 open files give 3, 0, 2.
    QList<Zaehler> z{{Symbol::siegelHaken, Systemfarbe::gruen, summe.gueltig},
                     {Symbol::achteckKreuz, Systemfarbe::rot, summe.ungueltig}};
    if (summe.fehler > 0) z << Zaehler{Symbol::dreieckAusruf, Systemfarbe::orange, summe.fehler};
    if (summe.offen > 0) z << Zaehler{Symbol::uhr, Systemfarbe::sekundaer, summe.offen};
    return z;
}

UebersichtAnsicht::UebersichtAnsicht(const QList<AppZustand::Eintrag>& eintraege, QWidget* eltern)
    : QWidget(eltern), titel_(schlichtesLabel({}, this)), zusammenfassung_(schlichtesLabel({}, this)),
      tabelle_(new QTableWidget(this)), takt_(new QTimer(this)) {
    auto* stapel = new QVBoxLayout(this);
    stapel->setSpacing(0);
    stapel->setContentsMargins(0, 0, 0, 0);
    auto* kopf = new QVBoxLayout;
    kopf->setSpacing(4);
    kopf->setContentsMargins(20, 14, 20, 14);
    QFont titel = schrift(Textstil::titel2, font());
    titel.setWeight(QFont::DemiBold);
    titel_->setFont(titel);
    titel_->setObjectName(QStringLiteral("titel"));
    einfaerben(*zusammenfassung_, Systemfarbe::sekundaer);
    zusammenfassung_->setObjectName(QStringLiteral("zusammenfassung"));
    kopf->addWidget(titel_);
    kopf->addWidget(zusammenfassung_);
    stapel->addLayout(kopf);
    stapel->addWidget(trennlinie(this));

    tabelle_->setColumnCount(5);
    tabelle_->setHorizontalHeaderLabels({QString(), QStringLiteral("Datei"), QStringLiteral("Rechnung"),
                                         QStringLiteral("Profil"), QStringLiteral("Fehler")});
    tabelle_->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle_->setFocusPolicy(Qt::NoFocus);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setSortingEnabled(false);
    tabelle_->setAlternatingRowColors(true);
    tabelle_->setShowGrid(false);
    tabelle_->setFrameShape(QFrame::NoFrame);
    tabelle_->verticalHeader()->hide();
    QHeaderView* spalten = tabelle_->horizontalHeader();
    spalten->setMinimumSectionSize(22);  // the styles' minimum would widen the symbol column
    spalten->setSectionResizeMode(0, QHeaderView::Fixed);
    spalten->setSectionResizeMode(4, QHeaderView::Fixed);
    spalten->setStretchLastSection(false);
    // The other four columns start with set widths, 432 pixels together, and this one takes the
    // rest: in a viewport 700 wide it gets 268. Stretching the last section is off, so the error
    // column keeps its 50.
    spalten->setSectionResizeMode(2, QHeaderView::Stretch);
    tabelle_->setColumnWidth(0, 22);
    tabelle_->setColumnWidth(1, 200);
    tabelle_->setColumnWidth(3, 160);
    tabelle_->setColumnWidth(4, 50);
    // The view does not take ownership of a delegate, so the table is also made its parent and
    // deletes it.
    tabelle_->setItemDelegateForColumn(0, new SymbolSpalte(schritt_, tabelle_));
    stapel->addWidget(tabelle_, 1);
    takt_->setInterval(100);
    // Ten times a second the step moves on and just the symbol column is repainted, not the texts
    // of all visible rows. A table paints on its viewport, so that is the widget to update.
    connect(takt_, &QTimer::timeout, this, [this] {
        ++schritt_;
        const QRect spalte(tabelle_->columnViewportPosition(0), 0, tabelle_->columnWidth(0),
                           tabelle_->viewport()->height());
        tabelle_->viewport()->update(spalte);
    });
    setzen(eintraege);
}

void UebersichtAnsicht::setzen(const QList<AppZustand::Eintrag>& eintraege) {
    titel_->setText(QString::number(eintraege.size()) + QStringLiteral(" Rechnungen"));
    // exactly the line the test report prints for the same files
    zusammenfassung_->setText(Pruefprotokoll::zaehlen(Pruefprotokoll::posten(eintraege)));
    // Rows beyond the new count are dropped here and the others refilled in place, which leaves
    // the table and its column widths as they are.
    tabelle_->setRowCount(static_cast<int>(eintraege.size()));
    bool offen = false;
    for (int i = 0; i < eintraege.size(); ++i) {
        const UebersichtZeile z = uebersichtZeile(eintraege[i]);
        auto* symbol = new QTableWidgetItem;
        symbol->setFlags(Qt::ItemIsEnabled);
        // Without a status the cell gets no UserRole value, which makes SymbolSpalte draw the
        // spinner. The spoken text is set in both cases, as a drawn symbol has none of its own.
        if (z.status) {
            symbol->setData(Qt::UserRole, static_cast<int>(*z.status));
            symbol->setData(Qt::AccessibleTextRole, statusBild(*z.status).gesprochen);
        } else {
            symbol->setData(Qt::AccessibleTextRole, drehradName());
            offen = true;
        }
        tabelle_->setItem(i, 0, symbol);
        const QStringList zellen{z.datei, z.rechnung, z.profil, z.fehler};
        for (int s = 0; s < zellen.size(); ++s) {
            auto* zelle = new QTableWidgetItem(zellen[s]);
            zelle->setFlags(Qt::ItemIsEnabled);
            // Index 3 is the error count, which sits in table column 4 because the symbol takes
            // column 0.
            if (s == 3) zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabelle_->setItem(i, s + 1, zelle);
        }
    }
    // The timer runs only while a row is open, so a finished table is not repainted for nothing.
    if (offen) takt_->start();
    else takt_->stop();
}

QString UebersichtAnsicht::titel() const { return titel_->text(); }
QString UebersichtAnsicht::zusammenfassung() const { return zusammenfassung_->text(); }

PruefeAnsicht::PruefeAnsicht(const QUrl& datei, QWidget* eltern)
    : QWidget(eltern), text_(schlichtesLabel(datei.fileName() + QStringLiteral(" wird geprüft …"), this)) {
    auto* stapel = new QVBoxLayout(this);
    stapel->setSpacing(12);
    stapel->addStretch(1);
    stapel->addWidget(new Drehrad(32, this), 0, Qt::AlignHCenter);
    text_->setFont(schrift(Textstil::headline, font()));
    text_->setAlignment(Qt::AlignCenter);
    stapel->addWidget(text_, 0, Qt::AlignHCenter);
    stapel->addStretch(1);
}

QString PruefeAnsicht::text() const { return text_->text(); }

FehlerAnsicht::FehlerAnsicht(const QUrl& datei, const QString& fehler, QWidget* eltern)
    : QWidget(eltern), beschreibung_(schlichtesLabel(datei.fileName() + QStringLiteral("\n\n") + fehler, this)) {
    auto* stapel = new QVBoxLayout(this);
    stapel->setSpacing(8);
    stapel->setContentsMargins(40, 20, 40, 20);
    stapel->addStretch(1);
    stapel->addWidget(new SymbolBild(Symbol::dreieckRahmen, farbe(Systemfarbe::sekundaer), 48, this), 0,
                      Qt::AlignHCenter);
    QLabel* label = schlichtesLabel(QStringLiteral("Prüfung nicht möglich"), this);
    QFont titel = schrift(Textstil::titel2, font());
    titel.setWeight(QFont::Bold);
    label->setFont(titel);
    label->setObjectName(QStringLiteral("titel"));
    stapel->addWidget(label, 0, Qt::AlignHCenter);
    beschreibung_->setObjectName(QStringLiteral("beschreibung"));
    einfaerben(*beschreibung_, Systemfarbe::sekundaer);
    beschreibung_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    beschreibung_->setWordWrap(true);
    beschreibung_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Added without an alignment, so the text gets the full width between the margins and wraps
    // there; the symbol and title keep their own size.
    stapel->addWidget(beschreibung_);
    stapel->addStretch(1);
}

QString FehlerAnsicht::beschreibung() const { return beschreibung_->text(); }

DetailAnsicht::DetailAnsicht(AppZustand& zustand, QWidget* eltern)
    : QWidget(eltern), zustand_(zustand), stapel_(new QStackedLayout(this)) {
    connect(&zustand_, &AppZustand::eintraegeGeaendert, this, &DetailAnsicht::aktualisieren);
    connect(&zustand_, &AppZustand::auswahlGeaendert, this, &DetailAnsicht::aktualisieren);
    aktualisieren();
}

void DetailAnsicht::aktualisieren() {
    DetailWahl wahl = detailWahl(zustand_.ausgewaehlt(), zustand_.eintraege());
    // Changes that do not touch what is shown end here: with one file selected, another file
    // finishing gives an equal choice and the view stays as it is.
    if (gezeigt_ == wahl) return;
    // The result view keeps its hints flag, and the overview its place, while the kind of
    // view stays; any other change brings the view of the new kind.
    if (auto* e = std::get_if<detail::Ergebnis>(&wahl))
        if (auto* ansicht = qobject_cast<ErgebnisAnsicht*>(aktuell_)) {
            // The view is refilled before the move, as e points into wahl. The cast yields null
            // for another kind of view or when there is none yet, and then a new one is built.
            ansicht->setzen(e->datei, e->ergebnis);
            gezeigt_ = std::move(wahl);
            return;
        }
    if (auto* u = std::get_if<detail::Uebersicht>(&wahl))
        if (auto* ansicht = qobject_cast<UebersichtAnsicht*>(aktuell_)) {
            ansicht->setzen(u->eintraege);
            gezeigt_ = std::move(wahl);
            return;
        }
    // Reached when the kind changes, but also when another file is being checked or has failed,
    // since those two views are built anew each time.
    QWidget* neu = std::visit(
        [this](const auto& w) -> QWidget* {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, detail::Uebersicht>) return new UebersichtAnsicht(w.eintraege, this);
            else if constexpr (std::is_same_v<W, detail::Pruefe>) return new PruefeAnsicht(w.datei, this);
            else if constexpr (std::is_same_v<W, detail::Fehler>) return new FehlerAnsicht(w.datei, w.text, this);
            else return new ErgebnisAnsicht(w.datei, w.ergebnis, this);
        },
        wahl);
    // The new view becomes current before the old one leaves, so the stack does not have to pick
    // another widget in between.
    stapel_->addWidget(neu);
    stapel_->setCurrentWidget(neu);
    if (aktuell_ != nullptr) {
        stapel_->removeWidget(aktuell_);
        // Deletion waits for the event loop, so a handler of the old view that may still be
        // running can end first.
        aktuell_->deleteLater();
    }
    aktuell_ = neu;
    gezeigt_ = std::move(wahl);
}

ZusammenfassungsZeile::ZusammenfassungsZeile(AppZustand& zustand, QWidget* eltern)
    : QWidget(eltern), zustand_(zustand), reihe_(new QHBoxLayout(this)) {
    reihe_->setSpacing(10);
    reihe_->setContentsMargins(12, 6, 12, 6);
    // Set before the first aktualisieren, which measures this font to size the symbols.
    setFont(schrift(Textstil::caption, font()));
    setToolTip(QStringLiteral("gültig · ungültig · nicht prüfbar · offen"));
    connect(&zustand_, &AppZustand::eintraegeGeaendert, this, &ZusammenfassungsZeile::aktualisieren);
    aktualisieren();
}

void ZusammenfassungsZeile::aktualisieren() {
    // takeAt hands over the item, but deleting a layout leaves its widgets alive, so they are
    // deleted one by one first. The stretch at the end has neither layout nor widget, and deleting
    // null does nothing.
    while (QLayoutItem* alt = reihe_->takeAt(0)) {
        if (QLayout* innen = alt->layout())
            while (QLayoutItem* teil = innen->takeAt(0)) {
                delete teil->widget();
                delete teil;
            }
        delete alt->widget();
        delete alt;
    }
    const int seite = fontMetrics().ascent();
    for (const Zaehler& z : sichtbareZaehler(zustand_.zusammenfassung())) {
        // symbol first, then the number, both in the counter's colour
        auto* label = new QHBoxLayout;
        label->setSpacing(4);
        label->addWidget(new SymbolBild(z.symbol, farbe(z.farbe), seite, this));
        QLabel* zahl = schlichtesLabel(QString::number(z.anzahl), this);
        zahl->setObjectName(QStringLiteral("zaehler"));
        einfaerben(*zahl, z.farbe);
        // read aloud with what it counts, in the words of the row's tooltip
        zahl->setAccessibleName(QString::number(z.anzahl) + u' ' + zaehlerWort(z.symbol));
        label->addWidget(zahl);
        reihe_->addLayout(label);
    }
    reihe_->addStretch(1);
}

QStringList ZusammenfassungsZeile::texte() const {
    QStringList t;
    // Counts on the build order in aktualisieren: item 1 of each inner layout is the number. The
    // closing stretch has no layout and is skipped.
    for (int i = 0; i < reihe_->count(); ++i)
        if (QLayout* label = reihe_->itemAt(i)->layout())
            if (auto* zahl = qobject_cast<QLabel*>(label->itemAt(1)->widget())) t << zahl->text();
    return t;
}

void ZusammenfassungsZeile::paintEvent(QPaintEvent*) {
    // the bar material: the window colour a shade darker, a hairline on top
    QPainter maler(this);
    // A factor of 104 divides the colour's brightness by 1.04. The fill comes first, or it would
    // cover the hairline.
    maler.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    maler.setPen(palette().color(QPalette::Mid));
    maler.drawLine(rect().topLeft(), rect().topRight());
}

}  // namespace morvelle
