#pragma once

#include "core/Tint.h"
#include "core/Navigation.h"
#include "storage/StorageChange.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"
#include "ui/ActionOutcome.h"
#include "ui/KeyedListModel.h"
#include "ui/ScanProgress.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::storage {

// What the Storage section shows, derived from the ledger and the reviewer on every change: the three
// tiles, the two-numbers note, the free-space chart, the Reclaim Space and What Changed cards and the
// Where It Went rows; and what its buttons do. Its own state is the comparison window and the last
// copied command, which live as long as the section is on screen.
class StorageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::storage::StorageLedger* ledger READ ledger WRITE setLedger NOTIFY ledgerChanged)
    Q_PROPERTY(kestrova::storage::StorageReclaimer* reclaimer READ reclaimer WRITE setReclaimer NOTIFY reclaimerChanged)
    // The application state, whose `selection` names the dashboard's section.
    Q_PROPERTY(kestrova::core::Navigation* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(int window READ window WRITE setWindow NOTIFY changed)
    Q_PROPERTY(QString copiedCommand READ copiedCommand NOTIFY changed)

    Q_PROPERTY(QString freeValue READ freeValue NOTIFY changed)
    Q_PROPERTY(QString freeDetail READ freeDetail NOTIFY changed)
    Q_PROPERTY(QColor freeTint READ freeTint NOTIFY changed)
    Q_PROPERTY(double freeFraction READ freeFraction NOTIFY changed)
    Q_PROPERTY(QString purgeableValue READ purgeableValue NOTIFY changed)
    Q_PROPERTY(QString purgeableDetail READ purgeableDetail NOTIFY changed)
    Q_PROPERTY(QString rebuildableValue READ rebuildableValue NOTIFY changed)
    Q_PROPERTY(QString rebuildableDetail READ rebuildableDetail NOTIFY changed)
    Q_PROPERTY(bool rebuildableTinted READ rebuildableTinted NOTIFY changed)

    Q_PROPERTY(bool showsNote READ showsNote NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)

    Q_PROPERTY(bool showsChart READ showsChart NOTIFY changed)
    Q_PROPERTY(QString chartLabel READ chartLabel NOTIFY changed)
    Q_PROPERTY(QVariantList chartValues READ chartValues NOTIFY changed)
    Q_PROPERTY(double chartMin READ chartMin NOTIFY changed)
    Q_PROPERTY(double chartMax READ chartMax NOTIFY changed)

    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(kestrova::ui::ScanProgress scanProgress READ scanProgress NOTIFY changed)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY changed)
    Q_PROPERTY(kestrova::ui::KeyedListModel* locationRows READ locationRows CONSTANT)
    Q_PROPERTY(bool showsNotMeasured READ showsNotMeasured NOTIFY changed)
    Q_PROPERTY(QString measuredCaption READ measuredCaption NOTIFY changed)

    Q_PROPERTY(bool showsReclaimCard READ showsReclaimCard NOTIFY changed)
    Q_PROPERTY(kestrova::ui::KeyedListModel* reclaimRows READ reclaimRows CONSTANT)
    Q_PROPERTY(kestrova::ui::KeyedListModel* handOffRows READ handOffRows CONSTANT)
    Q_PROPERTY(bool showsReclaimDivider READ showsReclaimDivider NOTIFY changed)

    // "measuring", "noHistory" or "comparison".
    Q_PROPERTY(QString changesState READ changesState NOTIFY changed)
    Q_PROPERTY(bool freeSpaceFell READ freeSpaceFell NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QString betweenText READ betweenText NOTIFY changed)
    Q_PROPERTY(kestrova::ui::KeyedListModel* changeRows READ changeRows CONSTANT)
    Q_PROPERTY(bool showsNoChange READ showsNoChange NOTIFY changed)
    Q_PROPERTY(bool showsUnexplained READ showsUnexplained NOTIFY changed)
    Q_PROPERTY(QString unexplainedText READ unexplainedText NOTIFY changed)

    // While the reviewer has a location, its review sheet is open.
    Q_PROPERTY(bool reviewOpen READ reviewOpen NOTIFY changed)
public:
    static constexpr int locationRowLimit = 18;
    static constexpr std::uint64_t unexplainedThreshold = 1073741824;

    explicit StorageViewModel(QObject* parent = nullptr);
    // A page that goes away with its review sheet open closes the sheet, as leaving the section does.
    ~StorageViewModel() override;

    StorageLedger* ledger() const { return ledger_; }
    void setLedger(StorageLedger* ledger);
    StorageReclaimer* reclaimer() const { return reclaimer_; }
    void setReclaimer(StorageReclaimer* reclaimer);
    core::Navigation* appState() const { return appState_; }
    void setAppState(core::Navigation* appState);
    int window() const { return window_; }
    // Only 1, 7 and 30 days are offered; anything else is refused.
    void setWindow(int days);
    QString copiedCommand() const { return copiedCommand_.value_or(QString()); }

    QString freeValue() const;
    QString freeDetail() const;
    core::Tint freeTintLevel() const;
    QColor freeTint() const;
    double freeFraction() const;
    QString purgeableValue() const;
    QString purgeableDetail() const;
    QString rebuildableValue() const;
    QString rebuildableDetail() const;
    bool rebuildableTinted() const;
    double usedPercent() const;

    bool showsNote() const;
    QString noteText() const;

    bool showsChart() const;
    QString chartLabel() const;
    QVariantList chartValues() const;
    double chartMin() const;
    double chartMax() const;

    bool isScanning() const { return ledger_ && ledger_->isScanning(); }
    ui::ScanProgress scanProgress() const { return ledger_ ? ledger_->scanProgress() : ui::ScanProgress(); }
    ui::ActionOutcome lastResult() const { return ledger_ ? ledger_->lastResult() : ui::ActionOutcome(); }
    ui::KeyedListModel* locationRows() { return &locationRows_; }
    bool showsNotMeasured() const;
    QString measuredCaption() const;

    bool showsReclaimCard() const;
    ui::KeyedListModel* reclaimRows() { return &reclaimRows_; }
    ui::KeyedListModel* handOffRows() { return &handOffRows_; }
    bool showsReclaimDivider() const;

    QString changesState() const;
    bool freeSpaceFell() const;
    QString summaryText() const;
    QString betweenText() const;
    ui::KeyedListModel* changeRows() { return &changeRows_; }
    bool showsNoChange() const;
    bool showsUnexplained() const;
    QString unexplainedText() const;

    bool reviewOpen() const { return reclaimer_ && reclaimer_->location().has_value(); }

    // One row as the views read it.
    QVariantMap rowFor(const StorageChange& change, bool showsSize, bool withAction) const;
    // "−" for a delta below 1, else "+", then the size of the change.
    static QString deltaText(std::int64_t deltaBytes);

    // Each time the page comes into view.
    Q_INVOKABLE void measureIfDue();
    Q_INVOKABLE void scanNow();
    Q_INVOKABLE void reviewAndReclaim(const QString& path);
    Q_INVOKABLE void openCacheCleaner();
    // Opens the file manager on the folder.
    Q_INVOKABLE void reveal(const QString& path);
    // Puts the command on the clipboard as plain text; it is never run.
    Q_INVOKABLE void copyCommand(const QString& command);
    // The review sheet has closed: the review ends, and the catalogue is measured again when something
    // went to the Trash, also when a pass was still running as the sheet closed.
    Q_INVOKABLE void endReview();

signals:
    void ledgerChanged();
    void reclaimerChanged();
    void appStateChanged();
    void changed();

private:
    void rewire();
    void refresh();
    VolumeSpace volume() const;
    std::optional<StorageComparison> comparison() const;

    QPointer<StorageLedger> ledger_;
    QPointer<StorageReclaimer> reclaimer_;
    QPointer<core::Navigation> appState_;
    int window_ = 7;
    std::optional<QString> copiedCommand_;
    ui::KeyedListModel locationRows_;
    ui::KeyedListModel reclaimRows_;
    ui::KeyedListModel handOffRows_;
    ui::KeyedListModel changeRows_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace kestrova::storage
