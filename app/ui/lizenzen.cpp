/*
 * Loads the list of third-party components from a JSON file and shows it as a searchable window,
 * grouped and with links to the sources. Drittanbieter::ordner picks the first candidate folder
 * that holds the list; laden reads the file there and lesen parses it, all or nothing.
 * LizenzenAnsicht keeps the entries it is given and never changes them: each change of the search
 * text runs fuellen, which filters and groups them through gruppen and replaces the scroll area's
 * content. The full licence texts are not parsed but opened from the same folder in an external
 * program.
 */
#include "ui/lizenzen.hpp"

#include "core/app_info.hpp"
#include "ui/pruefprotokoll.hpp"
#include "ui/symbole.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace morvelle {

namespace {

// This file alone decides which folder is used. The text file is expected next to it, but its
// presence is not checked.
const QString listeDatei = QStringLiteral("drittanbieter.json");
const QString texteDatei = QStringLiteral("Lizenztexte.txt");

// the seven keys, all required, in field order
struct Feld {
    // Ties a JSON key to the member it fills, so lesen can treat all fields in one loop.
    QLatin1StringView schluessel;
    QString Drittanbieter::*feld;
};
// A new text field needs a row here and a larger array size, and it belongs in qHash below as
// well. A size larger than the number of rows would leave null member pointers, which lesen would
// then write through.
constexpr std::array<Feld, 7> felder{{
    {QLatin1StringView("gruppe"), &Drittanbieter::gruppe},
    {QLatin1StringView("name"), &Drittanbieter::name},
    {QLatin1StringView("version"), &Drittanbieter::version},
    {QLatin1StringView("lizenz"), &Drittanbieter::lizenz},
    {QLatin1StringView("urheber"), &Drittanbieter::urheber},
    {QLatin1StringView("quelle"), &Drittanbieter::quelle},
    {QLatin1StringView("zweck"), &Drittanbieter::zweck},
}};

QLabel* text(const QString& inhalt, QWidget* eltern) { return schlichtesLabel(inhalt, eltern, true); }

// a web address worth a link: valid and with a scheme
std::optional<QUrl> verweis(const QString& quelle) {
    // Strict mode makes a malformed address invalid instead of repairing it. A bare host name
    // without a scheme still parses, as a relative path, which is why the scheme is checked
    // separately.
    const QUrl url(quelle, QUrl::StrictMode);
    if (quelle.isEmpty() || !url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

QWidget* zeile(const Drittanbieter& d, QWidget* eltern) {
    auto* w = new QWidget(eltern);
    // Gives the row a name of its own, so a single component can be found among the widgets.
    w->setObjectName(d.identitaet());
    auto* spalte = new QVBoxLayout(w);
    spalte->setSpacing(2);
    spalte->setContentsMargins(0, 3, 0, 3);
    const QFont basis = w->font();
    const QFont callout = schrift(Textstil::callout, basis);

    auto* kopf = new QHBoxLayout;
    QLabel* name = text(d.name, w);
    name->setFont(schrift(Textstil::headline, basis));
    QLabel* version = text(d.version, w);
    version->setFont(callout);
    einfaerben(*version, Systemfarbe::sekundaer);
    QLabel* lizenz = text(d.lizenz, w);
    lizenz->setFont(festSchrift(Textstil::callout, basis));
    einfaerben(*lizenz, Systemfarbe::sekundaer);
    kopf->addWidget(name, 0, Qt::AlignBottom);
    kopf->addWidget(version, 0, Qt::AlignBottom);
    kopf->addStretch(1);
    kopf->addWidget(lizenz, 0, Qt::AlignBottom);
    spalte->addLayout(kopf);

    QLabel* urheber = text(d.urheber, w);
    urheber->setFont(callout);
    urheber->setWordWrap(true);
    spalte->addWidget(urheber);
    // The key is required but its text may be empty; the label is then left out so that no blank
    // line remains.
    if (!d.zweck.isEmpty()) {
        QLabel* zweck = text(d.zweck, w);
        zweck->setFont(callout);
        einfaerben(*zweck, Systemfarbe::sekundaer);
        zweck->setWordWrap(true);
        spalte->addWidget(zweck);
    }
    if (const auto url = verweis(d.quelle)) {
        auto* link = new QLabel(w);
        link->setTextFormat(Qt::RichText);
        // Both texts are HTML-escaped because the label is rich text: an "&" in the address
        // becomes "&amp;", and a quote cannot end the attribute early. They go into one arg call
        // on purpose. With two chained calls, an encoded slash "%2F" in the address would be taken
        // for the place marker %2.
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(url->toString(QUrl::FullyEncoded).toHtmlEscaped(), d.quelle.toHtmlEscaped()));
        link->setOpenExternalLinks(true);
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
        link->setFont(schrift(Textstil::caption, basis));
        spalte->addWidget(link);
    }
    return w;
}

}  // namespace

QStringList Drittanbieter::kandidaten() {
    // the build always records the source tree's copy
    return AppInfo::beigabenOrdner(QStringLiteral("Lizenzen"), QStringLiteral(MORVELLE_LIZENZEN_QUELLE));
}

// The order of the candidates is their priority: the first folder with the list wins, even if its
// file later turns out to be unreadable or malformed. laden does not go on to the next one.
std::optional<QString> Drittanbieter::ordner(const QStringList& kandidaten) {
    for (const QString& k : kandidaten)
        if (QFileInfo::exists(QDir(k).filePath(listeDatei))) return QDir::cleanPath(k);
    return std::nullopt;
}

// Returns either every element or an error text, with elements counted from 1 in the messages. An
// empty JSON array is valid and gives an empty list, and keys not in the table are ignored.
std::expected<QList<Drittanbieter>, QString> Drittanbieter::lesen(QByteArrayView json) {
    QJsonParseError fehler{};
    const QJsonDocument dokument = QJsonDocument::fromJson(json.toByteArray(), &fehler);
    if (fehler.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("kein JSON: ") + fehler.errorString());
    if (!dokument.isArray()) return std::unexpected(QStringLiteral("keine Liste"));
    QList<Drittanbieter> liste;
    const QJsonArray elemente = dokument.array();
    liste.reserve(elemente.size());
    for (qsizetype i = 0; i < elemente.size(); ++i) {
        const QJsonValue element = elemente.at(i);
        if (!element.isObject())
            return std::unexpected(QStringLiteral("Element %1 ist kein Objekt").arg(i + 1));
        const QJsonObject objekt = element.toObject();
        Drittanbieter d;
        for (const Feld& f : felder) {
            // A missing key yields an undefined value, which is not a string either, so one check
            // covers both a missing key and a wrong type such as a number. An empty string passes.
            const QJsonValue wert = objekt.value(f.schluessel);
            // one bad element spoils the whole list: a partial list would hide a component
            if (!wert.isString())
                return std::unexpected(
                    QStringLiteral("Element %1: \"%2\" fehlt oder ist kein Text").arg(i + 1).arg(f.schluessel));
            d.*f.feld = wert.toString();
        }
        liste << d;
    }
    return liste;
}

// A missing folder, an unreadable file and a parse error all end in an empty list, and the error
// text is dropped. Code that needs the reason has to call lesen itself.
QList<Drittanbieter> Drittanbieter::laden(const QStringList& kandidaten) {
    // The class name is needed here: the local variable hides the function, so a plain ordner
    // would mean the variable being declared.
    const auto ordner = Drittanbieter::ordner(kandidaten);
    if (!ordner) return {};
    QFile datei(QDir(*ordner).filePath(listeDatei));
    if (!datei.open(QIODevice::ReadOnly)) return {};
    return lesen(datei.readAll()).value_or(QList<Drittanbieter>{});
}

// Covers the same seven fields as the key table, so entries that agree in all of them get the same
// hash for the same seed.
size_t qHash(const Drittanbieter& d, size_t seed) noexcept {
    return qHashMulti(seed, d.gruppe, d.name, d.version, d.lizenz, d.urheber, d.quelle, d.zweck);
}

// Groups appear in the order of their first matching entry, and entries keep the order of the
// list. Entries of the groups A, B, A give A with two and B with one. A group without a match does
// not appear at all, so no heading stands over nothing.
QList<LizenzGruppe> LizenzenAnsicht::gruppen(const QList<Drittanbieter>& eintraege, const QString& suche) {
    QList<LizenzGruppe> gruppen;
    for (const Drittanbieter& d : eintraege) {
        // The search looks for a part of the name, licence or author, ignoring case. Group,
        // version, source and purpose are not searched.
        const bool passt = suche.isEmpty() || d.name.contains(suche, Qt::CaseInsensitive) ||
                           d.lizenz.contains(suche, Qt::CaseInsensitive) ||
                           d.urheber.contains(suche, Qt::CaseInsensitive);
        if (!passt) continue;
        auto gruppe = std::ranges::find(gruppen, d.gruppe, &LizenzGruppe::name);
        if (gruppe == gruppen.end()) {
            gruppen << LizenzGruppe{.name = d.gruppe, .eintraege = {}};
            // Appending may move the list's storage and invalidate the old iterator, so it is
            // taken again from the end, where the new group now is.
            gruppe = std::prev(gruppen.end());
        }
        gruppe->eintraege << d;
    }
    return gruppen;
}

QList<LizenzGruppe> LizenzenAnsicht::gruppen() const { return gruppen(eintraege_, suche()); }

QString LizenzenAnsicht::dank() {
    return QStringLiteral("Diese App verwendet Open-Source-Komponenten. Wir danken allen Autorinnen und Autoren für "
                          "ihre Arbeit – ganz besonders dem Projekt belvarn, das die eigentliche Prüfung leistet.");
}

QString LizenzenAnsicht::kopfzeile() {
    return AppInfo::kostenlosHinweis() + QStringLiteral(". Version ") +
           AppInfo::version() + QStringLiteral(" · © ") + Pruefprotokoll::hersteller();
}

LizenzenAnsicht::LizenzenAnsicht(const QList<Drittanbieter>& eintraege, QWidget* eltern)
    : QWidget(eltern), eintraege_(eintraege), suchfeld_(new QLineEdit(this)), anzahl_(new QLabel(this)),
      liste_(new QScrollArea(this)), zeilen_(nullptr) {
    setObjectName(QStringLiteral("lizenzen"));
    setWindowTitle(QStringLiteral("Lizenzen"));
    setMinimumSize(560, 480);
    auto* stapel = new QVBoxLayout(this);
    stapel->setSpacing(0);
    stapel->setContentsMargins(0, 0, 0, 0);

    // the search field sits in the window's tool bar
    auto* leiste = new QToolBar(this);
    // An empty widget that takes all spare width and so pushes the search field to the far end of
    // the bar.
    auto* luecke = new QWidget(leiste);
    luecke->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    leiste->addWidget(luecke);
    suchfeld_->setPlaceholderText(QStringLiteral("Komponente oder Lizenz suchen"));
    suchfeld_->setClearButtonEnabled(true);
    suchfeld_->setMaximumWidth(260);
    leiste->addWidget(suchfeld_);
    stapel->addWidget(leiste);

    auto* kopf = new QWidget(this);
    auto* kopfSpalte = new QVBoxLayout(kopf);
    kopfSpalte->setSpacing(6);
    kopfSpalte->setContentsMargins(16, 16, 16, 16);
    QLabel* name = text(QStringLiteral("brenvik Morvelle"), kopf);
    QFont titel = schrift(Textstil::titel2, font());
    titel.setWeight(QFont::DemiBold);
    name->setFont(titel);
    kopfSpalte->addWidget(name);
    QLabel* zeileVersion = text(kopfzeile(), kopf);
    einfaerben(*zeileVersion, Systemfarbe::sekundaer);
    zeileVersion->setWordWrap(true);
    kopfSpalte->addWidget(zeileVersion);
    QLabel* dank = text(LizenzenAnsicht::dank(), kopf);
    dank->setWordWrap(true);
    kopfSpalte->addWidget(dank);
    auto* knopfReihe = new QHBoxLayout;
    knopfReihe->setContentsMargins(0, 2, 0, 0);
    auto* knopf = new QPushButton(QStringLiteral("Alle Lizenztexte anzeigen"), kopf);
    connect(knopf, &QPushButton::clicked, this, [] { lizenztexteOeffnen(); });
    knopfReihe->addWidget(knopf);
    // every entry, whatever the search keeps
    anzahl_->setText(QStringLiteral("%1 Komponenten").arg(eintraege_.size()));
    anzahl_->setFont(schrift(Textstil::callout, font()));
    einfaerben(*anzahl_, Systemfarbe::sekundaer);
    knopfReihe->addWidget(anzahl_);
    knopfReihe->addStretch(1);
    kopfSpalte->addLayout(knopfReihe);
    stapel->addWidget(kopf);

    stapel->addWidget(trennlinie(this));

    // Lets the content follow the width of the scroll area; the wrapping labels in the rows need
    // this to break their lines.
    liste_->setWidgetResizable(true);
    liste_->setFrameShape(QFrame::NoFrame);
    stapel->addWidget(liste_, 1);

    // textChanged also fires when the text is set from code, so setzeSuche refills the list
    // without a call of its own.
    connect(suchfeld_, &QLineEdit::textChanged, this, [this] { fuellen(); });
    // The first fill comes last because it reads the search field and puts its content into the
    // scroll area. Nothing has emitted a signal yet, so the list would otherwise stay empty until
    // someone types.
    fuellen();
}

QString LizenzenAnsicht::suche() const { return suchfeld_->text(); }
void LizenzenAnsicht::setzeSuche(const QString& suche) { suchfeld_->setText(suche); }
QString LizenzenAnsicht::anzahlText() const { return anzahl_->text(); }

void LizenzenAnsicht::lizenztexteOeffnen() {
    // Searches for the folder again on each click, with the default candidates and independently
    // of the entries the view was given. Without a folder the click does nothing.
    const auto ordner = Drittanbieter::ordner();
    if (!ordner) return;
    // whether a viewer opened is not our concern
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(*ordner).filePath(texteDatei)));
}

void LizenzenAnsicht::fuellen() {
    // the content is rebuilt whole: the list is short
    auto* inhalt = new QWidget;
    // zeilen_ now belongs to the new content. The old layout goes away with the old content in
    // setWidget below, so no pointer to it may be kept between calls.
    zeilen_ = new QVBoxLayout(inhalt);
    zeilen_->setContentsMargins(16, 8, 16, 8);
    zeilen_->setSpacing(4);
    for (const LizenzGruppe& g : gruppen()) {
        QLabel* titel = text(g.name, inhalt);
        titel->setObjectName(QStringLiteral("gruppe"));
        QFont fett = schrift(Textstil::callout, font());
        fett.setWeight(QFont::Bold);
        titel->setFont(fett);
        einfaerben(*titel, Systemfarbe::sekundaer);
        titel->setContentsMargins(0, 8, 0, 2);
        zeilen_->addWidget(titel);
        for (const Drittanbieter& d : g.eintraege) zeilen_->addWidget(zeile(d, inhalt));
    }
    // Takes up the height left over, so a few matches stay at the top instead of spreading out.
    // With no match at all it is the only item in the layout.
    zeilen_->addStretch(1);
    // The content has no parent until this call, which hands it to the scroll area. It comes last
    // because QScrollArea expects the layout to be in place before the widget is set.
    liste_->setWidget(inhalt);  // deletes the previous content
}

}  // namespace morvelle
