/*
 * Builds the main window's content: a drop area while there are no entries, otherwise the file
 * list beside the detail view, with a footer below and a toolbar. AppZustand holds the shared
 * state. Buttons, drops and menus call it, and its signals make the widgets here read it again, so
 * they don't update one another directly. The list keeps a mirror of entries and selection, and a
 * flag stops its own updates from being taken for user input. The open dialog follows the same
 * path: a request is set in the state, and the signal opens it.
 */
#include "shell/haupt_ansicht.hpp"

#include "core/app_info.hpp"
#include "shell/symbole.hpp"
#include "ui/brenvik_ci.hpp"
#include "ui/detail_ansicht.hpp"
#include "ui/symbole.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <variant>

namespace morvelle {

namespace {

QColor mischen(const QColor& a, const QColor& b, qreal anteil) {
    const auto t = static_cast<float>(anteil);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor akzent(const QPalette& p) { return p.color(QPalette::Highlight); }

QFont schrift(Textstil stil, QFont::Weight gewicht) {
    // The QFont argument picks the overload that takes a base font, so this is no call to itself.
    QFont f = schrift(stil, QApplication::font());
    f.setWeight(gewicht);
    return f;
}

// a text of lesser weight in the style
void nebensaechlich(QLabel& label, Textstil stil) {
    label.setFont(schrift(stil, QApplication::font()));
    einfaerben(label, Systemfarbe::sekundaer);
}

// a text that is shortened in the middle when its room is too narrow
class MittigGekuerzt : public QLabel {
public:
    explicit MittigGekuerzt(const QString& text, QWidget* eltern = nullptr) : QLabel(eltern), voll_(text) {
        setMinimumWidth(40);
        // Ignored makes the layout disregard the width the text would like; otherwise a long file
        // name would hold the row wide and never be shortened.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);  // a file name is never markup
        QLabel::setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* ereignis) override {
        // Shortens from voll_ and not from the label's current text, which may already be cut and
        // could not grow back when the row widens. A text that fits comes back unchanged.
        QLabel::setText(fontMetrics().elidedText(voll_, Qt::ElideMiddle, contentsRect().width()));
        QLabel::resizeEvent(ereignis);
    }

private:
    // The full text; QLabel::text() may return the shortened one.
    QString voll_;
};

// the row's symbol by the entry's state, centred in a frame 18 wide
QWidget* standSymbol(const AppZustand::Stand& stand, QWidget* eltern) {
    auto* rahmen = new QWidget(eltern);
    // The symbols are 14 or 15 wide; the fixed frame keeps the names of all rows aligned.
    rahmen->setFixedWidth(18);
    auto* lage = new QHBoxLayout(rahmen);
    lage->setContentsMargins(0, 0, 0, 0);
    // A state that none of the tests below names ends in the last branch and gets the spinner, so
    // a state added later would show as running until it has a branch here.
    QWidget* s = nullptr;
    if (const auto* f = std::get_if<zustand::Fertig>(&stand))
        s = new StatusSymbol(f->ergebnis.status, 15, rahmen);
    else if (std::holds_alternative<zustand::Fehler>(stand))
        s = new StatusSymbol(Status::fehler, 15, rahmen);
    else if (std::holds_alternative<zustand::Wartet>(stand))
        s = new SymbolBild(Symbol::uhr, farbe(Systemfarbe::sekundaer), 15, rahmen);
    else
        s = new Drehrad(14, rahmen);
    lage->addWidget(s, 0, Qt::AlignCenter);
    return rahmen;
}

// a right click must not change the selection: the context menu decides its own target
class Liste : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void mousePressEvent(QMouseEvent* ereignis) override {
        // Accepting it without calling the base class leaves selection and current row alone. Qt
        // sends the context menu request as an event of its own, so the menu still opens.
        if (ereignis->button() == Qt::RightButton) return ereignis->accept();
        QListWidget::mousePressEvent(ereignis);
    }
};

// the accent border while a drag hovers over a filled window; mouse events pass through
class Rahmen : public QWidget {
public:
    explicit Rahmen(QWidget* eltern) : QWidget(eltern) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter m(this);
        m.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path: 3 wide on a path 7.5 from the edge, it covers 6 to 9.
        m.setPen(QPen(akzent(palette()), 3));
        // stroked inside the rectangle inset by 6
        m.drawRoundedRect(QRectF(rect()).adjusted(7.5, 7.5, -7.5, -7.5), 10, 10);
    }
};

// The item data role under which each row keeps its entry's id, the link from a row back to
// AppZustand; row numbers would not survive a removal.
constexpr auto idRolle = Qt::UserRole;

}  // namespace

// Allowed while checks are running, unlike the report below.
bool kannErneutPruefen(const AppZustand& zustand) { return !zustand.eintraege().isEmpty(); }

// No report while a check runs, because its entries would not all have a result yet.
bool kannProtokoll(const AppZustand& zustand) { return !zustand.eintraege().isEmpty() && !zustand.prueftGerade(); }

void erneutPruefenAuswahl(AppZustand& zustand) {
    // An empty selection means all entries, the same rule that the toolbar's tooltips state.
    if (zustand.auswahl().isEmpty())
        zustand.erneutPruefen();
    else
        zustand.erneutPruefen(zustand.auswahl());
}

// --- the badge

KostenlosHinweis::KostenlosHinweis(QWidget* eltern)
    : QLabel(AppInfo::kostenlosHinweis(), eltern) {
    setObjectName(QStringLiteral("kostenlos"));
    setFont(schrift(Textstil::caption, QFont::Medium));
    // Leaves room for the round ends that paintEvent() draws around the text.
    setContentsMargins(7, 2, 7, 2);
    setToolTip(QStringLiteral("Diese kostenlose Fassung prüft nach bestem Wissen, aber ohne Gewähr."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette p = palette();
    // Taken from the application and set explicitly, so a text colour set on a parent widget isn't
    // inherited by the badge.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    setPalette(p);
}

void KostenlosHinweis::paintEvent(QPaintEvent* ereignis) {
    QPainter m(this);
    m.setRenderHint(QPainter::Antialiasing);
    QColor grund = BrenvikCI::warnung();
    grund.setAlphaF(0.35f);
    m.setPen(Qt::NoPen);
    m.setBrush(grund);
    // Half the height as radius makes the ends full semicircles: a badge 20 high gets a radius of
    // 10.
    const qreal r = height() / 2.0;
    m.drawRoundedRect(QRectF(rect()), r, r);
    // The painter has to finish before QLabel paints the text, since a widget can have just one
    // active painter at a time. The background comes first or it would cover the text.
    m.end();
    QLabel::paintEvent(ereignis);
}

// --- the drop area

AblageFlaeche::AblageFlaeche(QWidget* eltern) : QWidget(eltern), animation_(new QVariantAnimation(this)) {
    auto* lage = new QVBoxLayout(this);
    // 24 around the frame, 40 inside it
    lage->setContentsMargins(64, 64, 64, 64);
    lage->setSpacing(14);
    // This stretch and the one at the end share the spare height and keep the content centred
    // vertically.
    lage->addStretch();

    symbol_ = new QLabel(this);
    lage->addWidget(symbol_, 0, Qt::AlignHCenter);

    auto* titel = new QLabel(QStringLiteral("E-Rechnungen hierher ziehen"), this);
    titel->setFont(schrift(Textstil::titel2, QFont::DemiBold));
    lage->addWidget(titel, 0, Qt::AlignHCenter);

    auto* text = new QLabel(QStringLiteral("XRechnung (XML, UBL oder CII) oder ZUGFeRD / Factur-X (PDF) – einzeln, "
                                           "mehrere oder ganze Ordner"),
                            this);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    einfaerben(*text, Systemfarbe::sekundaer);
    lage->addWidget(text);

    auto* knopf = new QPushButton(QStringLiteral("Öffnen …"), this);
    knopf->setObjectName(QStringLiteral("oeffnen"));
    knopf->setMinimumHeight(knopf->sizeHint().height() + 8);
    knopf->setMinimumWidth(knopf->sizeHint().width() + 24);
    connect(knopf, &QPushButton::clicked, this, &AblageFlaeche::oeffnen);
    lage->addSpacing(4);
    lage->addWidget(knopf, 0, Qt::AlignHCenter);

    lage->addSpacing(10);
    lage->addWidget(new KostenlosHinweis(this), 0, Qt::AlignHCenter);
    lage->addStretch();

    animation_->setDuration(150);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation's value goes into anteil_, from which paintEvent() derives fill and border;
    // nothing else is kept per frame.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        anteil_ = wert.toReal();
        update();
    });
    // Gives symbol_ its first picture, so it must come after the label is made.
    setzeHervorgehoben(false);
}

// Switches the symbol's colour at once and lets fill and border fade.
void AblageFlaeche::setzeHervorgehoben(bool an) {
    hervorgehoben_ = an;
    const QColor ton = an ? akzent(palette()) : farbe(Systemfarbe::sekundaer);
    symbol_->setPixmap(symbole::bild(symbole::dokumentLupe, 56, ton, devicePixelRatioF()));
    animation_->stop();
    // Starts from the share reached so far, so a change of direction doesn't jump: a drag that
    // leaves at 0.6 fades from 0.6 to 0.
    animation_->setStartValue(anteil_);
    animation_->setEndValue(an ? 1.0 : 0.0);
    animation_->start();
}

void AblageFlaeche::paintEvent(QPaintEvent*) {
    QPainter m(this);
    m.setRenderHint(QPainter::Antialiasing);
    // The margin of 24 plus half the stroke's width of 2 gives 25.
    const QRectF flaeche = QRectF(rect()).adjusted(25, 25, -25, -25);  // stroke of 2 inside
    QColor grund = akzent(palette());
    // The tint grows with the animation: nothing at rest, 0.04 halfway, 0.08 when fully
    // highlighted.
    grund.setAlphaF(0.08f * static_cast<float>(anteil_));
    m.setPen(Qt::NoPen);
    m.setBrush(grund);
    m.drawRoundedRect(flaeche, 16, 16);
    QColor ruhig = farbe(Systemfarbe::sekundaer);
    ruhig.setAlphaF(0.4f);
    // At rest the border is the secondary colour at 0.4 opacity, fully highlighted the opaque
    // accent, and in between a blend of both.
    QPen strich(mischen(ruhig, akzent(palette()), anteil_), 2);
    strich.setDashPattern({4.0, 3.0});  // 8 drawn and 6 gap at width 2
    strich.setMiterLimit(10);
    m.setPen(strich);
    m.setBrush(Qt::NoBrush);
    m.drawRoundedRect(flaeche, 16, 16);
}

// --- the footer

FussZeile::FussZeile(AppZustand& zustand, QWidget* eltern) : QWidget(eltern), zustand_(zustand) {
    setObjectName(QStringLiteral("fusszeile"));
    auto* lage = new QHBoxLayout(this);
    lage->setContentsMargins(12, 5, 12, 5);
    lage->setSpacing(6);
    // All three state symbols are made here and stay in the layout; auffrischen() decides which is
    // visible, and hidden ones take no room.
    kreisel_ = new Drehrad(10, this);
    kreisel_->setObjectName(QStringLiteral("kreisel"));
    punkt_ = new QWidget(this);
    punkt_->setObjectName(QStringLiteral("punkt"));
    punkt_->setFixedSize(7, 7);
    punkt_->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(farbe(Systemfarbe::gruen).name()));
    warnung_ = new SymbolBild(Symbol::dreieckAusruf, farbe(Systemfarbe::orange), 12, this);
    warnung_->setObjectName(QStringLiteral("warnung"));
    text_ = schlichtesLabel(QString(), this);
    text_->setObjectName(QStringLiteral("fusstext"));
    nebensaechlich(*text_, Textstil::caption);
    lage->addWidget(kreisel_);
    lage->addWidget(punkt_);
    lage->addWidget(warnung_);
    lage->addWidget(text_);
    lage->addStretch();
    lage->addWidget(new KostenlosHinweis(this));
    connect(&zustand_, &AppZustand::programmGeaendert, this, &FussZeile::auffrischen);
    connect(&zustand_, &AppZustand::eintraegeGeaendert, this, &FussZeile::auffrischen);
    // The signals report changes alone, so the state at construction has to be fetched once by
    // hand.
    auffrischen();
}

QString FussZeile::text() const { return text_->text(); }

// The three visibility tests name different states of one variant, so at most one symbol shows.
// The text follows the same states: a search notice, the error's own text, or the version, which
// is left empty when there is none.
void FussZeile::auffrischen() {
    const auto& programm = zustand_.programm();
    kreisel_->setVisible(std::holds_alternative<zustand::Startet>(programm));
    punkt_->setVisible(std::holds_alternative<zustand::Bereit>(programm));
    warnung_->setVisible(std::holds_alternative<zustand::Fehler>(programm));
    if (std::holds_alternative<zustand::Startet>(programm))
        text_->setText(QStringLiteral("Prüfprogramm wird gesucht …"));
    else if (const auto* f = std::get_if<zustand::Fehler>(&programm))
        text_->setText(f->text);
    else
        text_->setText(zustand_.versionsText().value_or(QString()));
}

// --- the rows and the list

DateiZeile::DateiZeile(const AppZustand::Eintrag& eintrag, QWidget* eltern) : QWidget(eltern) {
    auto* lage = new QHBoxLayout(this);
    lage->setContentsMargins(4, 2, 4, 2);
    lage->setSpacing(8);
    lage->addWidget(standSymbol(eintrag.stand, this));
    auto* texte = new QVBoxLayout;
    texte->setSpacing(1);
    auto* name = new MittigGekuerzt(eintrag.url.fileName(), this);
    name->setObjectName(QStringLiteral("name"));
    QLabel* unter = schlichtesLabel(untertitel(eintrag), this);
    unter->setObjectName(QStringLiteral("untertitel"));
    // As with the name above, a long subtitle must not widen the row, though it is cut off here
    // without an ellipsis.
    unter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nebensaechlich(*unter, Textstil::caption);
    texte->addWidget(name);
    texte->addWidget(unter);
    lage->addLayout(texte, 1);
    // The row shows the bare file name, possibly shortened, so the tooltip carries the whole path;
    // an address that isn't local has no such path and is shown in full.
    setToolTip(eintrag.url.isLocalFile() ? eintrag.url.toLocalFile() : eintrag.url.toString());
}

// Errors, waiting and running entries must be dealt with before the std::get below, which throws
// for anything but a finished one.
QString DateiZeile::untertitel(const AppZustand::Eintrag& eintrag) {
    if (const auto* f = std::get_if<zustand::Fehler>(&eintrag.stand)) return f->text;
    if (std::holds_alternative<zustand::Wartet>(eintrag.stand)) return QStringLiteral("wartet");
    if (std::holds_alternative<zustand::Laeuft>(eintrag.stand)) return QStringLiteral("wird geprüft …");
    const Ergebnis& e = std::get<zustand::Fertig>(eintrag.stand).ergebnis;
    // Without a recognised profile the kind of file stands in, so a finished XML file with two
    // errors reads "XML · 2 Fehler".
    const QString profil = e.geprueftesProfil().value_or(e.art == QStringLiteral("pdf") ? QStringLiteral("PDF")
                                                                                          : QStringLiteral("XML"));
    // A check that ended in an error state gives no count, since a number there would read like a
    // verdict on the invoice.
    if (e.status == Status::fehler) return profil;
    return profil + QStringLiteral(" · ") + QString::number(e.anzahlFehler()) + QStringLiteral(" Fehler");
}

DateiListe::DateiListe(AppZustand& zustand, std::function<void(const QList<QUrl>&)> imDateimanagerZeigen,
                       QWidget* eltern)
    : QWidget(eltern), zustand_(zustand), zeigen_(std::move(imDateimanagerZeigen)), liste_(new Liste(this)) {
    liste_->setObjectName(QStringLiteral("dateiliste"));
    liste_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    liste_->setContextMenuPolicy(Qt::CustomContextMenu);
    liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one row and use its size for all, so rows must keep the same height.
    liste_->setUniformItemSizes(true);
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(0);
    lage->addWidget(liste_, 1);
    lage->addWidget(new ZusammenfassungsZeile(zustand_, this));

    auto* loeschen = new QAction(this);
    loeschen->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    // Limits Delete and Backspace to the list having the focus; elsewhere in the window they must
    // not remove files.
    loeschen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(loeschen, &QAction::triggered, this, [this] { zustand_.entfernen(zustand_.auswahl()); });
    liste_->addAction(loeschen);

    connect(liste_, &QListWidget::itemSelectionChanged, this, &DateiListe::auswahlUebernehmen);
    connect(liste_, &QWidget::customContextMenuRequested, this, [this](const QPoint& wo) {
        // The position is relative to the viewport, both here and in mapToGlobal() below. A click
        // below the last row finds no item and opens nothing.
        const QListWidgetItem* zeile = liste_->itemAt(wo);
        if (zeile == nullptr) return;
        QMenu* menue = kontextmenue(zeile->data(idRolle).toUuid());
        // popup() returns at once, so the menu can't live on the stack; it deletes itself on
        // closing instead of piling up under this widget.
        menue->setAttribute(Qt::WA_DeleteOnClose);
        menue->popup(liste_->viewport()->mapToGlobal(wo));
    });
    connect(&zustand_, &AppZustand::eintraegeGeaendert, this, &DateiListe::neuAufbauen);
    connect(&zustand_, &AppZustand::auswahlGeaendert, this, &DateiListe::auswahlZeigen);
    neuAufbauen();
}

// A click on a selected row means the whole selection, a click outside it just that row: with a
// and b selected, a gives both and c gives c alone.
QSet<QUuid> DateiListe::ziel(const QSet<QUuid>& auswahl, const QUuid& id) {
    if (auswahl.contains(id)) return auswahl;
    return {id};
}

// Walks the entries and not the set, so the result has the list's order, and ids no longer in the
// list drop out.
QList<QUrl> DateiListe::dateien(const AppZustand& zustand, const QSet<QUuid>& ids) {
    QList<QUrl> urls;
    for (const AppZustand::Eintrag& e : zustand.eintraege())
        if (ids.contains(e.id)) urls << e.url;
    return urls;
}

QMenu* DateiListe::kontextmenue(const QUuid& id) {
    // The actions capture this set by value and keep their target even if the selection changes
    // while the menu is open.
    const QSet<QUuid> t = ziel(zustand_.auswahl(), id);
    auto* menue = new QMenu(this);
    menue->addAction(QStringLiteral("Erneut prüfen"), this, [this, t] { zustand_.erneutPruefen(t); });
    menue->addAction(QStringLiteral("Im Finder zeigen"), this, [this, t] {
        // Looked up when the action is triggered, so files removed in the meantime are left out.
        const QList<QUrl> urls = dateien(zustand_, t);
        if (!urls.isEmpty() && zeigen_) zeigen_(urls);
    });
    menue->addSeparator();
    menue->addAction(QStringLiteral("Aus der Liste entfernen"), this, [this, t] { zustand_.entfernen(t); });
    return menue;
}

// Brings the rows in line with the entries in two steps: the items are made anew if the ids or
// their order differ, then the widgets are replaced where an entry's content differs.
void DateiListe::neuAufbauen() {
    const QList<AppZustand::Eintrag>& eintraege = zustand_.eintraege();
    // clear() can change the selection, and without this flag auswahlUebernehmen() would write the
    // emptied selection into the state.
    spiegelt_ = true;
    // the same files in the same order keep their rows, so selection and scrolling stay
    bool gleich = liste_->count() == eintraege.size();
    for (int i = 0; gleich && i < liste_->count(); ++i)
        gleich = liste_->item(i)->data(idRolle).toUuid() == eintraege[i].id;
    if (!gleich) {
        // Read before clear(), which takes the scroll bar back to the top.
        const int rollen = liste_->verticalScrollBar()->value();
        liste_->clear();
        // The new items have no widgets yet; an empty record makes the loop below build all of
        // them, even for unchanged entries.
        gezeigt_.clear();
        for (const AppZustand::Eintrag& e : eintraege) {
            auto* zeile = new QListWidgetItem(liste_);
            zeile->setData(idRolle, e.id);
        }
        liste_->verticalScrollBar()->setValue(rollen);
    }
    // one finished check changes one row: only rows whose entry changed are built again
    for (int i = 0; i < eintraege.size(); ++i) {
        // With three entries of which the second has just finished, this passes over the first and
        // third. setItemWidget() below deletes the widget it replaces.
        if (i < gezeigt_.size() && gezeigt_[i] == eintraege[i]) continue;
        QListWidgetItem* zeile = liste_->item(i);
        auto* ansicht = new DateiZeile(eintraege[i], liste_);
        // The item can't know the height of the widget placed on it, so it is handed over; the
        // width is left to the view.
        zeile->setSizeHint(QSize(0, ansicht->sizeHint().height()));
        zeile->setToolTip(ansicht->toolTip());
        liste_->setItemWidget(zeile, ansicht);
    }
    // Must come after the loop, which compares against the entries shown before.
    gezeigt_ = eintraege;
    spiegelt_ = false;
    // Rows made anew start unselected, so the selection is put back from the state, which kept it.
    auswahlZeigen();
}

void DateiListe::auswahlUebernehmen() {
    // A change made by the code itself while mirroring the state isn't a choice of the user and
    // must not be written back.
    if (spiegelt_) return;
    QSet<QUuid> ids;
    for (const QListWidgetItem* zeile : liste_->selectedItems()) ids.insert(zeile->data(idRolle).toUuid());
    // If this leads back to auswahlZeigen(), it finds the rows already as wanted and changes
    // nothing.
    zustand_.setzeAuswahl(ids);
}

void DateiListe::auswahlZeigen() {
    // setSelected() reports row by row. When the selection moves from the first row to the second,
    // the first report would show none selected, and that halfway state would reach AppZustand.
    spiegelt_ = true;
    for (int i = 0; i < liste_->count(); ++i) {
        QListWidgetItem* zeile = liste_->item(i);
        const bool an = zustand_.auswahl().contains(zeile->data(idRolle).toUuid());
        if (zeile->isSelected() != an) zeile->setSelected(an);
    }
    spiegelt_ = false;
}

// --- the open dialog

OeffnenDialog::OeffnenDialog(QWidget* eltern) : QFileDialog(eltern) {
    // accept() below looks for the views inside Qt's own dialog; a native dialog has no such
    // children.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters({QStringLiteral("XML, PDF und Ordner (*.xml *.XML *.pdf *.PDF)")});
    setWindowTitle(QStringLiteral("Öffnen"));
    setAcceptMode(QFileDialog::AcceptOpen);
}

// In ExistingFiles mode QFileDialog answers a chosen folder by opening it. To let folders be
// picked along with files, this reads the selected rows itself and passes over that handling.
void OeffnenDialog::accept() {
    // the view that shows the folder, in either of the dialog's view modes
    QAbstractItemView* ansicht = viewMode() == QFileDialog::Detail
                                     ? static_cast<QAbstractItemView*>(findChild<QTreeView*>(QStringLiteral("treeView")))
                                     : findChild<QListView*>(QStringLiteral("listView"));
    QList<QUrl> urls;
    if (ansicht != nullptr && ansicht->selectionModel() != nullptr) {
        const auto* modell = qobject_cast<const QFileSystemModel*>(ansicht->model());
        QModelIndexList zeilen = ansicht->selectionModel()->selectedRows();
        // The selection model gives no promise about order, so the rows are sorted to the order on
        // screen.
        std::ranges::sort(zeilen, {}, &QModelIndex::row);
        for (const QModelIndex& zeile : zeilen)
            if (modell != nullptr) urls << QUrl::fromLocalFile(modell->filePath(zeile));
    }
    // Also the way out when no view was found or its model isn't a QFileSystemModel.
    if (urls.isEmpty()) {
        // a typed name: the dialog's own handling opens folders and checks files
        QFileDialog::accept();
        if (result() == QDialog::Accepted) gewaehlt_ = selectedUrls();
        return;
    }
    // Stored before QDialog::accept(), because that emits finished and HauptAnsicht reads
    // gewaehlt() in its handler.
    gewaehlt_ = urls;
    QDialog::accept();
}

// --- the window content

HauptAnsicht::HauptAnsicht(AppZustand& zustand, Befehle befehle, QWidget* eltern)
    : QWidget(eltern), zustand_(zustand), befehle_(std::move(befehle)) {
    setAcceptDrops(true);
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(0);

    inhalt_ = new QStackedWidget(this);
    ablage_ = new AblageFlaeche(inhalt_);
    // Sets the request in the state and doesn't open the dialog itself, so button, toolbar and
    // other callers share dialogZeigen().
    connect(ablage_, &AblageFlaeche::oeffnen, this, [this] { zustand_.setzeOeffnenDialog(true); });
    auto* teilung = new QSplitter(Qt::Horizontal, inhalt_);
    teilung->setObjectName(QStringLiteral("teilung"));
    teilung->setChildrenCollapsible(false);
    auto* liste = new DateiListe(zustand_, befehle_.imDateimanagerZeigen, teilung);
    liste->setMinimumWidth(220);
    liste->setMaximumWidth(420);
    teilung->addWidget(liste);
    teilung->addWidget(new DetailAnsicht(zustand_, teilung));
    // Extra width goes to the detail view; the list keeps its width within 220 to 420.
    teilung->setStretchFactor(1, 1);
    teilung->setSizes({280, 580});
    // The order of these two calls fixes the page numbers that eintraegeZeigen() uses: 0 for the
    // drop area, 1 for list and details.
    inhalt_->addWidget(ablage_);
    inhalt_->addWidget(teilung);
    lage->addWidget(inhalt_, 1);

    lage->addWidget(trennlinie(this));
    lage->addWidget(new FussZeile(zustand_, this));

    // Lies over the content and belongs to no layout, so its geometry is set by hand in
    // setzeZiehtDarueber() and resizeEvent().
    rahmen_ = new Rahmen(this);
    rahmen_->hide();

    leiste_ = new QToolBar(QStringLiteral("Werkzeuge"), this);
    leiste_->setObjectName(QStringLiteral("werkzeuge"));
    leiste_->setMovable(false);
    leiste_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* oeffnen = leiste_->addAction(symbole::icon(symbole::plus), QStringLiteral("Öffnen"));
    oeffnen->setObjectName(QStringLiteral("oeffnen"));
    oeffnen->setToolTip(QStringLiteral("Rechnungen oder Ordner öffnen (Strg+O)"));
    connect(oeffnen, &QAction::triggered, this, [this] { zustand_.setzeOeffnenDialog(true); });
    erneut_ = leiste_->addAction(symbole::icon(symbole::neuLaden), QStringLiteral("Erneut prüfen"));
    erneut_->setObjectName(QStringLiteral("erneut"));
    erneut_->setToolTip(QStringLiteral("Auswahl erneut prüfen, ohne Auswahl alle (Strg+R)"));
    connect(erneut_, &QAction::triggered, this, [this] { erneutPruefenAuswahl(zustand_); });

    auto* menue = new QMenu(this);
    menue->addAction(QStringLiteral("In Vorschau anzeigen"), this, [this] { befehle_.anzeigen(zustand_); });
    menue->addAction(QStringLiteral("Als PDF sichern …"), this, [this] { befehle_.sichern(zustand_); });
    menue->addAction(QStringLiteral("Drucken …"), this, [this] { befehle_.drucken(zustand_); });
    protokoll_ = new QAction(symbole::icon(symbole::dokument), QStringLiteral("Prüfprotokoll"), this);
    protokoll_->setObjectName(QStringLiteral("protokoll"));
    protokoll_->setToolTip(QStringLiteral("Prüfprotokoll in Vorschau anzeigen (Strg+Alt+P); im Menü auch sichern "
                                          "(Strg+S) und drucken (Strg+P) – Auswahl, ohne Auswahl alle"));
    protokoll_->setMenu(menue);
    connect(protokoll_, &QAction::triggered, this, [this] { befehle_.anzeigen(zustand_); });
    leiste_->addAction(protokoll_);
    // The tool button exists once the action has been added to the toolbar. In this mode a click
    // on it shows the report, and its arrow opens the menu.
    if (auto* knopf = qobject_cast<QToolButton*>(leiste_->widgetForAction(protokoll_)))
        knopf->setPopupMode(QToolButton::MenuButtonPopup);

    connect(&zustand_, &AppZustand::eintraegeGeaendert, this, &HauptAnsicht::eintraegeZeigen);
    connect(&zustand_, &AppZustand::auswahlGeaendert, this, [this] { emit titelGeaendert(titel(zustand_)); });
    connect(&zustand_, &AppZustand::oeffnenDialogGeaendert, this, &HauptAnsicht::dialogZeigen);
    eintraegeZeigen();
}

// The count is that of all entries, not of the selected ones: with five files, two selected ones
// give "5 Rechnungen", a single one its file name.
QString HauptAnsicht::titel(const AppZustand& zustand) {
    const qsizetype n = zustand.eintraege().size();
    if (n == 0) return QStringLiteral("brenvik Morvelle");
    const QList<AppZustand::Eintrag> gewaehlt = zustand.ausgewaehlt();
    if (gewaehlt.size() == 1) return gewaehlt.front().url.fileName();
    return QString::number(n) + QStringLiteral(" Rechnungen");
}

QList<QUrl> HauptAnsicht::dateiUrls(const QList<QUrl>& urls) {
    QList<QUrl> dateien;
    std::ranges::copy_if(urls, std::back_inserter(dateien), &QUrl::isLocalFile);
    return dateien;
}

void HauptAnsicht::eintraegeZeigen() {
    const bool leer = zustand_.eintraege().isEmpty();
    inhalt_->setCurrentIndex(leer ? 0 : 1);
    erneut_->setEnabled(kannErneutPruefen(zustand_));
    protokoll_->setEnabled(kannProtokoll(zustand_));
    // The menu's actions are objects of their own and don't follow the enabled state of the action
    // that carries the menu.
    for (QAction* a : protokoll_->menu()->actions()) a->setEnabled(protokoll_->isEnabled());
    // Entries can arrive or vanish during a drag, which moves the highlight between drop area and
    // border, so it is worked out again.
    setzeZiehtDarueber(ziehtDarueber_);
    emit titelGeaendert(titel(zustand_));
}

// One drag has two looks: an empty window highlights the drop area, a filled one gets the border
// around everything.
void HauptAnsicht::setzeZiehtDarueber(bool an) {
    ziehtDarueber_ = an;
    const bool leer = zustand_.eintraege().isEmpty();
    // Asked first because each call restarts the animation, and this method also runs whenever the
    // entries change.
    if (ablage_->hervorgehoben() != (an && leer)) ablage_->setzeHervorgehoben(an && leer);
    rahmen_->setGeometry(rect());
    rahmen_->setVisible(an && !leer);
    // Toolbar and other siblings may have been made later and would lie above the border.
    rahmen_->raise();
}

void HauptAnsicht::dragEnterEvent(QDragEnterEvent* ereignis) {
    // Accepts whatever carries addresses; whether any is a local file is settled in dropEvent().
    if (!ereignis->mimeData()->hasUrls()) return ereignis->ignore();
    ereignis->acceptProposedAction();
    setzeZiehtDarueber(true);
}

// Needs no test of its own, since Qt sends moves after an accepted enter.
void HauptAnsicht::dragMoveEvent(QDragMoveEvent* ereignis) { ereignis->acceptProposedAction(); }

void HauptAnsicht::dragLeaveEvent(QDragLeaveEvent* ereignis) {
    setzeZiehtDarueber(false);
    ereignis->accept();
}

void HauptAnsicht::dropEvent(QDropEvent* ereignis) {
    // A drop isn't followed by a leave event, so the highlight has to be taken back here.
    setzeZiehtDarueber(false);
    const QList<QUrl> dateien = dateiUrls(ereignis->mimeData()->urls());
    if (dateien.isEmpty()) {
        // Tells the source of the drag that nothing was taken, for instance when it held web
        // addresses alone.
        ereignis->setDropAction(Qt::IgnoreAction);
        return ereignis->ignore();
    }
    zustand_.hinzufuegen(dateien);
    ereignis->acceptProposedAction();
}

void HauptAnsicht::resizeEvent(QResizeEvent* ereignis) {
    // No layout does this for the border, and a drag may be hovering while the window changes
    // size.
    rahmen_->setGeometry(rect());
    QWidget::resizeEvent(ereignis);
}

void HauptAnsicht::dialogZeigen() {
    // The signal also comes when the request is withdrawn, and again while a dialog is open; a
    // second dialog must not appear in either case.
    if (!zustand_.oeffnenDialog() || dialog_) return;
    dialog_ = new OeffnenDialog(this);
    connect(dialog_, &QDialog::finished, this, [this](int ergebnis) {
        const QList<QUrl> gewaehlt = dialog_->gewaehlt();
        // The handler runs inside a signal of the dialog, so it can't be deleted on the spot. The
        // choice was copied above, and clearing the pointer lets the next request open a new one.
        dialog_->deleteLater();
        dialog_ = nullptr;
        if (ergebnis == QDialog::Accepted && !gewaehlt.isEmpty()) zustand_.hinzufuegen(gewaehlt);
        // Withdraws the request for a cancelled dialog too; otherwise the state would go on
        // claiming that one is open.
        zustand_.setzeOeffnenDialog(false);
    });
    // open() returns at once and blocks just this window, so the result arrives through the
    // handler above.
    dialog_->open();
}

}  // namespace morvelle
