/*
 * Sits between the settings window and whatever updater is plugged in. UpdaterService owns the
 * updater, starts it when both build values are set, and keeps its own copy of the automatic-check
 * choice, which it signals and writes through. A check passes the same setup test before it
 * reaches the updater. The settings view reads the service once while it is built and sends the
 * checkbox and button back to it. The built-in updater holds the choice in memory and reports that
 * it can't check.
 */
#include "shell/einstellungen.hpp"

#include "ui/symbole.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvelle {

namespace {

class OhneServer final : public Aktualisierer {
public:
    void starten() override {}
    bool automatischSuchen() const override { return automatisch_; }
    void setzeAutomatischSuchen(bool an) override { automatisch_ = an; }
    void setzeAutomatischLaden(bool) override {}
    // This answer makes UpdaterService::kannSuchen() false even in a build with both update
    // values, so the empty suchen() below is never reached through the service.
    bool kannSuchen() const override { return false; }
    std::optional<QDateTime> letzteSuche() const override { return std::nullopt; }
    void suchen() override {}

private:
    bool automatisch_ = false;
};

// the build's values are always defined; empty means not set
std::optional<QString> bauwert(const char* wert) {
    // Turning "" into nullopt lets fassung() show "?" for an unset value instead of an empty gap.
    if (*wert == '\0') return std::nullopt;
    return QString::fromUtf8(wert);
}

}  // namespace

std::unique_ptr<Aktualisierer> Aktualisierer::ohneServer() { return std::make_unique<OhneServer>(); }

UpdaterService::UpdaterService(std::unique_ptr<Aktualisierer> aktualisierer, QObject* eltern)
    : QObject(eltern), aktualisierer_(std::move(aktualisierer)) {
    if (istEingerichtet()) aktualisierer_->starten();
    // Assigned directly and not through setzeAutomatisch(), so taking over the updater's stored
    // choice neither signals nor writes it back.
    automatisch_ = aktualisierer_->automatischSuchen();
    // the note promises that nothing is loaded without consent, whatever an earlier run set
    aktualisierer_->setzeAutomatischLaden(false);
}

bool UpdaterService::istEingerichtet() {
    return istEingerichtet(bauwert(MORVELLE_UPDATE_FEED), bauwert(MORVELLE_UPDATE_SCHLUESSEL));
}

bool UpdaterService::istEingerichtet(const std::optional<QString>& feed, const std::optional<QString>& schluessel) {
    // Each optional is tested before it is dereferenced; a value that is present but empty counts
    // as not set.
    return feed && !feed->isEmpty() && schluessel && !schluessel->isEmpty();
}

QString UpdaterService::fassung() { return fassung(bauwert(MORVELLE_FASSUNG_KURZ), bauwert(MORVELLE_FASSUNG_BUILD)); }

QString UpdaterService::fassung(const std::optional<QString>& kurzVersion, const std::optional<QString>& buildNummer) {
    const QString fragezeichen = QStringLiteral("?");
    return kurzVersion.value_or(fragezeichen) + QStringLiteral(" (") + buildNummer.value_or(fragezeichen) + u')';
}

void UpdaterService::setzeAutomatisch(bool an) {
    // Signal and write are decided apart: the signal by the service's own old value, the write by
    // what the updater holds now. If the updater drifted to false while automatisch_ is true,
    // setting true again writes once and signals nothing. The signal goes out before the write, so
    // a directly connected slot still finds the old value in the updater.
    const bool anders = an != automatisch_;
    automatisch_ = an;
    if (anders) emit automatischGeaendert();
    if (aktualisierer_->automatischSuchen() != automatisch_) aktualisierer_->setzeAutomatischSuchen(automatisch_);
}

bool UpdaterService::kannSuchen() const { return istEingerichtet() && aktualisierer_->kannSuchen(); }

void UpdaterService::suchen() {
    // Checked here as well as in the button's enabled state, so a call from elsewhere can't reach
    // an updater that isn't set up.
    if (kannSuchen()) aktualisierer_->suchen();
}

QString zuletztGesuchtText(const std::optional<QDateTime>& wann) {
    if (!wann) return QStringLiteral("noch nie");
    // The order of the parts is fixed, while the month's name comes from the default locale.
    return QLocale().toString(*wann, QStringLiteral("d. MMM yyyy, HH:mm"));
}

EinstellungenAnsicht::EinstellungenAnsicht(UpdaterService& updater, QWidget* eltern) : QWidget(eltern) {
    auto* gruppe = new QGroupBox(QStringLiteral("Updates"), this);
    auto* form = new QFormLayout(gruppe);

    auto* automatisch = new QCheckBox(QStringLiteral("Automatisch nach Updates suchen (wöchentlich)"), gruppe);
    automatisch->setObjectName(QStringLiteral("automatisch"));
    // Set before the connection below, so showing the current value isn't taken for a user's
    // change.
    automatisch->setChecked(updater.automatisch());
    automatisch->setEnabled(UpdaterService::istEingerichtet());
    connect(automatisch, &QCheckBox::toggled, &updater, &UpdaterService::setzeAutomatisch);
    form->addRow(automatisch);

    auto* installiert = new QLabel(UpdaterService::fassung(), gruppe);
    installiert->setObjectName(QStringLiteral("installiert"));
    form->addRow(QStringLiteral("Installiert"), installiert);
    auto* zuletzt = new QLabel(zuletztGesuchtText(updater.letzteSuche()), gruppe);
    zuletzt->setObjectName(QStringLiteral("zuletzt"));
    form->addRow(QStringLiteral("Zuletzt gesucht"), zuletzt);

    auto* jetzt = new QPushButton(QStringLiteral("Jetzt nach Updates suchen …"), gruppe);
    jetzt->setObjectName(QStringLiteral("jetzt"));
    // Read once: a later change of kannSuchen() doesn't reach the button of a view that is already
    // built.
    jetzt->setEnabled(updater.kannSuchen());
    connect(jetzt, &QPushButton::clicked, &updater, &UpdaterService::suchen);
    form->addRow(jetzt);

    auto* hinweis = new QLabel(QStringLiteral("Updates werden erst nach Ihrer Zustimmung geladen und installiert."), gruppe);
    hinweis->setWordWrap(true);
    hinweis->setFont(schrift(Textstil::callout, hinweis->font()));
    einfaerben(*hinweis, Systemfarbe::sekundaer);
    form->addRow(hinweis);

    auto* lage = new QVBoxLayout(this);
    lage->addWidget(gruppe);
    setFixedWidth(440);
    setFixedHeight(sizeHint().height());
}

}  // namespace morvelle
