#pragma once

#include "app/NavItem.h"
#include "app/dashboard/MenuCommands.h"
#include "app/dashboard/PreferencesLogic.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::app {

class AppState;

// What the dashboard window shows and does: the first-run gate, the sidebar and its search, the
// detail header, the refresh button, and the two dashboard observers (section visits, re-planning on
// interval changes). The view only draws these properties and calls these methods.
class DashboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard window is given its model")
    // The settings section's and the menus' models, handed down with this one.
    Q_PROPERTY(kestrova::app::PreferencesLogic* preferences READ preferences CONSTANT)
    Q_PROPERTY(kestrova::app::MenuCommands* commands READ commands CONSTANT)
    Q_PROPERTY(QString gate READ gate NOTIFY gateChanged)
    Q_PROPERTY(QString selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY selectionChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY selectionChanged)
    Q_PROPERTY(QString surface READ surface NOTIFY selectionChanged)
    // Which built view shows the section ("settings", "processes", "cores"), or "" for its placeholder.
    Q_PROPERTY(QString sectionView READ sectionView NOTIFY selectionChanged)
    // The QML file that builds the section's page (see SectionPage::table()).
    Q_PROPERTY(QString page READ page NOTIFY selectionChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText NOTIFY selectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY queryChanged)
    Q_PROPERTY(QString listMode READ listMode NOTIFY queryChanged)
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
    Q_PROPERTY(QVariantList results READ results NOTIFY queryChanged)
    // What the sidebar list shows, one entry per line: {kind: "header"|"row"|"none", …}.
    Q_PROPERTY(QVariantList sidebarRows READ sidebarRows NOTIFY queryChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY queryChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    PreferencesLogic* preferences() const { return preferences_; }
    MenuCommands* commands() const { return commands_; }
    // Set once by the window's owner, before the views are built.
    void setViewModels(PreferencesLogic* preferences, MenuCommands* commands) {
        preferences_ = preferences;
        commands_ = commands;
    }

    // The services the window reaches; every hook may be absent.
    struct Hooks {
        std::function<bool()> isAccepted;
        std::function<bool()> didGuidedPass;     // absent: the welcome flow does not exist yet
        std::function<void(const QString&)> visitSection;
        std::function<void()> applyPlan;
        std::function<void()> refresh;
        std::function<bool()> isLoading;
        std::function<void()> accept;           // the agreement's "I Agree"
    };

    // The eight refresh-interval settings the dashboard watches, in the order their observers attach.
    static const QStringList& intervalKeys();

    DashboardModel(AppState& state, core::UserDefaults& defaults, Hooks hooks, QObject* parent = nullptr);

    QString gate() const { return gate_; }
    QString selection() const;
    QString title() const;
    QString subtitle() const;
    QString explanation() const;
    QString surface() const;            // the monitor surface the section's view raises, or ""
    QString sectionView() const;
    QString page() const;
    QString placeholderText() const;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    bool showsClearButton() const { return !query_.isEmpty(); }
    // "groups" while the trimmed query is empty, "results" when it matches, "none" otherwise.
    QString listMode() const;
    QVariantList groups() const;
    QVariantList results() const;
    QVariantList sidebarRows() const;
    int rowIndex(const QString& name) const;
    QString noMatchText() const;
    bool isLoading() const;

    static QVariantMap row(NavItem item);
    static QString surfaceFor(NavItem item);
    static QString placeholderFor(NavItem item);
    static QString sectionViewFor(NavItem item);
    static QString noMatchTextFor(const QString& query);

    // A list that hands back no selection (an empty name) selects the overview.
    Q_INVOKABLE void selectFromList(const QString& name);
    // Return in the search field: the first match, when there is one.
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void clearSearch() { setQuery(QString()); }
    Q_INVOKABLE void refresh();
    // The position of a section's line in sidebarRows, or -1 while it is not listed.
    Q_INVOKABLE int sidebarIndex(const QString& name) const { return rowIndex(name); }

    // The legal gate: a document's blocks ({kind, text}); empty when it cannot be loaded.
    Q_INVOKABLE QVariantList legalBlocks(const QString& name) const;
    Q_INVOKABLE bool legalDocumentLoads(const QString& name) const;
    Q_INVOKABLE void acceptAgreement();
    Q_INVOKABLE void declineAndQuit();

public slots:
    // The legal acceptance or the guided pass changed.
    void reevaluateGate();
    void loadingChanged() { emit isLoadingChanged(); }

signals:
    void gateChanged();
    void selectionChanged();
    void queryChanged();
    void isLoadingChanged();

private:
    PreferencesLogic* preferences_ = nullptr;
    MenuCommands* commands_ = nullptr;
    void onSelectionChanged();
    void onSettingChanged(const QString& key);
    void snapshotIntervals();

    AppState& state_;
    core::UserDefaults& defaults_;
    Hooks hooks_;
    QString gate_;
    QString query_;
    QHash<QString, double> intervals_;
};

} // namespace kestrova::app
