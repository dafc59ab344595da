// The main window's content: the drop area or the file list beside the detail column, the
// footer with the checker's state, the toolbar, drops and the open dialog.
#pragma once

#include "core/app_zustand.hpp"

#include <QFileDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QStackedWidget;
class QToolBar;
class QVariantAnimation;

namespace morvelle {

// What the window's commands do beyond the state: the report actions and showing files in the
// desktop's file manager. The shell puts in the real ones, tests their own.
struct Befehle {
    std::function<void(AppZustand&)> anzeigen;
    std::function<void(AppZustand&)> sichern;
    std::function<void(AppZustand&)> drucken;
    std::function<void(const QList<QUrl>&)> imDateimanagerZeigen;
};

// The enabling rules the menu and the toolbar share.
// "Erneut prüfen" and "Alle aus der Liste entfernen": the list is not empty
bool kannErneutPruefen(const AppZustand& zustand);
// the report commands: the list is not empty and nothing waits or runs
bool kannProtokoll(const AppZustand& zustand);
// the selection when there is one, else none (all entries)
void erneutPruefenAuswahl(AppZustand& zustand);

// The small disclaimer badge: in the drop area and in the footer.
class KostenlosHinweis : public QLabel {
    Q_OBJECT

public:
    explicit KostenlosHinweis(QWidget* eltern = nullptr);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

// The drop area shown while the list is empty.
class AblageFlaeche : public QWidget {
    Q_OBJECT

public:
    explicit AblageFlaeche(QWidget* eltern = nullptr);
    bool hervorgehoben() const { return hervorgehoben_; }
    void setzeHervorgehoben(bool an);

signals:
    void oeffnen();

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    bool hervorgehoben_ = false;
    qreal anteil_ = 0;  // 0 plain .. 1 highlighted, animated
    QVariantAnimation* animation_;
    QLabel* symbol_;
};

// The footer: the checker's state and the disclaimer badge.
class FussZeile : public QWidget {
    Q_OBJECT

public:
    explicit FussZeile(AppZustand& zustand, QWidget* eltern = nullptr);
    // what the text beside the state symbol says
    QString text() const;

private:
    void auffrischen();

    AppZustand& zustand_;
    QWidget* kreisel_;
    QWidget* punkt_;
    QWidget* warnung_;
    QLabel* text_;
};

// One row of the file list.
class DateiZeile : public QWidget {
    Q_OBJECT

public:
    explicit DateiZeile(const AppZustand::Eintrag& eintrag, QWidget* eltern = nullptr);
    // the second line: the error, "wartet", "wird geprüft …", or profile and error count
    static QString untertitel(const AppZustand::Eintrag& eintrag);
};

// The sidebar: the files with selection, context menu and delete command, the counters below.
class DateiListe : public QWidget {
    Q_OBJECT

public:
    DateiListe(AppZustand& zustand, std::function<void(const QList<QUrl>&)> imDateimanagerZeigen,
               QWidget* eltern = nullptr);

    // a row's context menu acts on the whole selection when it holds the row, else on the row
    static QSet<QUuid> ziel(const QSet<QUuid>& auswahl, const QUuid& id);
    // the files of `ids` still listed, in list order
    static QList<QUrl> dateien(const AppZustand& zustand, const QSet<QUuid>& ids);

    QListWidget* liste() const { return liste_; }
    // the row's context menu, as a right click opens it; the caller owns it
    QMenu* kontextmenue(const QUuid& id);

private:
    void neuAufbauen();
    void auswahlUebernehmen();
    void auswahlZeigen();

    AppZustand& zustand_;
    std::function<void(const QList<QUrl>&)> zeigen_;
    QListWidget* liste_;
    QList<AppZustand::Eintrag> gezeigt_;  // what the rows show now
    bool spiegelt_ = false;               // while the list is set from the state
};

// The dialog of "Öffnen …": one Qt dialog cannot take files and folders together, so the
// non-native one takes both from its view's selection.
class OeffnenDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit OeffnenDialog(QWidget* eltern = nullptr);
    // what was chosen, valid after acceptance
    QList<QUrl> gewaehlt() const { return gewaehlt_; }

public slots:
    void accept() override;

private:
    QList<QUrl> gewaehlt_;
};

// The whole window content.
class HauptAnsicht : public QWidget {
    Q_OBJECT

public:
    HauptAnsicht(AppZustand& zustand, Befehle befehle, QWidget* eltern = nullptr);

    // "brenvik Morvelle", the one selected file's name, or "<n> Rechnungen"
    static QString titel(const AppZustand& zustand);
    // only the local files, in their order
    static QList<QUrl> dateiUrls(const QList<QUrl>& urls);

    QToolBar* werkzeugleiste() const { return leiste_; }
    bool ziehtDarueber() const { return ziehtDarueber_; }
    // the open dialog while it is shown
    OeffnenDialog* dialog() const { return dialog_; }

signals:
    void titelGeaendert(const QString& titel);

protected:
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dragMoveEvent(QDragMoveEvent* ereignis) override;
    void dragLeaveEvent(QDragLeaveEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    void setzeZiehtDarueber(bool an);
    void eintraegeZeigen();
    void dialogZeigen();

    AppZustand& zustand_;
    Befehle befehle_;
    bool ziehtDarueber_ = false;
    QStackedWidget* inhalt_;
    AblageFlaeche* ablage_;
    QWidget* rahmen_;  // the accent border while a drag hovers over the list
    QToolBar* leiste_;
    QAction* erneut_;
    QAction* protokoll_;
    QPointer<OeffnenDialog> dialog_;
};

}  // namespace morvelle
