#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::app {

// The 21 sections of the dashboard. The stored form is the case name; declaration order is the
// enumeration's order, while the sidebar groups the cases (see sidebarOrder()).
class NavItem {
    Q_GADGET
public:
    enum Case : int {
        rig, overview, advisor, tracer, benchmark, cpu, cores, memory, network, aiusage, streams,
        fleet, drives, diskio, storage, cache, uninstall, startup, guide, sensors, settings
    };
    Q_ENUM(Case)

    enum class Group { monitor, insight, maintain, system };
    Q_ENUM(Group)

    static constexpr int count = 21;

    constexpr NavItem(Case c = rig) : case_(c) {} // NOLINT: a section converts from its case
    constexpr Case value() const { return case_; }

    QString rawValue() const;
    static std::optional<NavItem> fromRawValue(const QString& raw);

    QString title() const;
    QString subtitle() const;
    QString symbol() const;
    QString tint() const;          // a named colour of the interface kit ("accent" for the accent colour)
    QStringList keywords() const;  // lower case, in table order
    QString explanation() const;
    Group group() const;

    static QString groupRawValue(Group group);   // also the sidebar header
    static std::optional<Group> groupFromRawValue(const QString& raw);
    static QList<Group> allGroups();

    static QList<NavItem> allCases();            // declaration order
    static QList<NavItem> items(Group group);    // the group's cases in declaration order
    static QList<NavItem> sidebarOrder();
    static QList<NavItem> trackedSections();     // every case but the guide

    // The section `offset` places away in sidebar order, wrapping at both ends.
    NavItem step(int offset) const;

    // The sidebar search: cases (in sidebar order) whose title, subtitle or a keyword holds the query
    // at the start of a word, ignoring case and diacritics.
    static QList<NavItem> matching(const QString& query);
    static bool containsAtWordStart(const QString& text, const QString& query);

    friend constexpr bool operator==(NavItem a, NavItem b) { return a.case_ == b.case_; }

private:
    Case case_;
};

inline size_t qHash(NavItem item, size_t seed = 0) { return ::qHash(static_cast<int>(item.value()), seed); }

} // namespace kestrova::app

Q_DECLARE_METATYPE(kestrova::app::NavItem)
