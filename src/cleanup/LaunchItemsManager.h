#pragma once

#include "core/LaunchItem.h"
#include "core/Shell.h"
#include "platform/LaunchRegistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova::cleanup {

// The startup page's filter: "yours" hides the distribution's own services.
enum class LaunchItemScope { yours, all };
QString rawValue(LaunchItemScope s);
LaunchItemScope launchItemScopeFromRaw(const QString& raw); // anything but "all" is yours

// Lists the systemd units and autostart entries of this machine and switches the user's own on and off.
// Only a caller asks for a refresh; nothing refreshes on a timer.
class LaunchItemsManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The service container owns the launch items manager.")
    Q_PROPERTY(QVariantList items READ itemsVariant NOTIFY itemsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QVariantMap counts READ countsVariant NOTIFY countsChanged)
public:
    static constexpr double commandTimeout = 30;

    explicit LaunchItemsManager(QObject* parent = nullptr);
    ~LaunchItemsManager() override;

    const QList<core::LaunchItem>& items() const { return items_; }
    bool isLoading() const { return isLoading_; }
    QString lastError() const { return lastError_; } // empty when absent
    // Items per origin after the last successful refresh; an origin with none has no entry.
    const QHash<core::LaunchItemOrigin, std::int64_t>& counts() const { return counts_; }

    // A refresh asked for while one runs runs once after it, so a switch's own refresh is never lost.
    Q_INVOKABLE void refresh();
    // Enables or disables one of the user's own items; the outcome shows in lastError and the refresh after.
    void setEnabled(const core::LaunchItem& item, bool enabled);
    Q_INVOKABLE void setEnabled(const QString& id, bool enabled);

    // `systemctl list-unit-files` output → unit name → state.
    static QHash<QString, QString> parseUnitFiles(const QString& text);
    // `systemctl list-units --all --plain` output → the units active or activating now.
    static QSet<QString> parseActiveUnits(const QString& text);
    // What systemctl reports for one manager (the system's or the user's).
    struct UnitStatus {
        QHash<QString, QString> fileStates;
        QSet<QString> active;
    };
    // The registry's entries as items, in scan order.
    static QList<core::LaunchItem> buildItems(const std::vector<platform::LaunchRegistry::Entry>& entries,
                                              const UnitStatus& system, const UnitStatus& user);
    // Stable: origin order, then label case-insensitively.
    static void sortItems(QList<core::LaunchItem>& items);
    // Sets or replaces the [Desktop Entry] group's Hidden= key, every other line kept as it was. A link is
    // replaced by a file of the user's own. Absent on success, else the failure's text.
    static std::optional<QString> writeHidden(const QString& path, bool hidden);

    static const QString refusalText;

signals:
    void itemsChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    void countsChanged();
    void refreshFinished(); // after each refresh, successful or not (for tests and the advisor)

private:
    QVariantList itemsVariant() const;
    QVariantMap countsVariant() const;
    void setError(const QString& text);
    void finishRefresh();

    QList<core::LaunchItem> items_;
    bool isLoading_ = false;
    bool refreshPending_ = false;
    // A failed switch may have half happened (systemctl enables, then fails to start): the refresh
    // that follows shows the real state and keeps this text instead of clearing it.
    std::optional<QString> switchFailure_;
    quint64 refreshesStarted_ = 0;
    quint64 failureBeforeRefresh_ = 0; // refreshes started when the failure came
    QString lastError_;
    QHash<core::LaunchItemOrigin, std::int64_t> counts_;
    core::Shell shell_;
};

} // namespace kestrova::cleanup
