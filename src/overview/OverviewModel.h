#pragma once

#include "core/AppDiskUsage.h"
#include "core/AppUsage.h"
#include "core/BatteryStatus.h"
#include "core/MetricHistory.h"
#include "core/MetricHistoryRecorder.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "core/ResourceSnapshot.h"
#include "disks/DiskMonitor.h"
#include "hardware/PowerMonitor.h"
#include "overview/CardFieldRows.h"
#include "overview/MemoryCardModel.h"
#include "overview/MemoryCleaner.h"
#include "overview/QuitFlow.h"
#include "overview/ResourceCardModel.h"
#include "overview/TopAppsListModel.h"
#include "ui/ChartWindow.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::overview {

// The overview section's state and everything it derives from the monitors: the resource grid, the
// three application lists, the quit flow and the history row. The view only lays these out.
class OverviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Services from whatever hosts the view (the dashboard, tools, tests).
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::core::ProcessManager* processManager READ processManager WRITE setProcessManager NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::core::MetricHistoryRecorder* history READ history WRITE setHistory NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::core::UserDefaults* defaults READ defaults WRITE setDefaults NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::overview::MemoryCleaner* cleaner READ cleaner WRITE setCleaner NOTIFY inputsChanged)
    // The installed applications' sizes and the GPU and battery readings come from these two.
    Q_PROPERTY(kestrova::disks::DiskMonitor* disk READ disk WRITE setDisk NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::hardware::PowerMonitor* power READ power WRITE setPower NOTIFY inputsChanged)
    Q_PROPERTY(QString diskError READ diskError NOTIFY inputsChanged)

    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString window READ windowName WRITE setWindowName NOTIFY windowChanged)
    // The pickers' positions: the tab among `tabs`, the window among "live", "day", "week".
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
    Q_PROPERTY(int windowIndex READ windowIndex WRITE setWindowIndex NOTIFY windowChanged)
    // The quit flow of the CPU and memory lists, and the section's result line.
    Q_PROPERTY(kestrova::overview::QuitFlow* quitFlow READ quitFlow CONSTANT)

    // The resource cards as rows with a role for each field (ResourceCardModel's properties): the grid's
    // first card, which goes before the memory card, and the cards after it.
    Q_PROPERTY(kestrova::overview::CardFieldRows* firstCardRows READ firstCardRows CONSTANT)
    Q_PROPERTY(kestrova::overview::CardFieldRows* laterCardRows READ laterCardRows CONSTANT)
    Q_PROPERTY(double usedMemoryBytes READ usedMemoryBytesValue NOTIFY memoryChanged)
    // As a double: QML numbers are doubles, and the QML tools know no 64-bit integer type.
    Q_PROPERTY(double totalMemoryBytes READ totalMemoryBytesValue NOTIFY totalMemoryChanged)
    Q_PROPERTY(qint64 pressureLevel READ pressureLevel NOTIFY pressureChanged)
    Q_PROPERTY(QVariantList memorySegments READ memorySegmentsVariant NOTIFY segmentsChanged)
    Q_PROPERTY(QString hoveredSegmentID READ hoveredSegmentID WRITE setHoveredSegmentID NOTIFY memoryStatusChanged)
    Q_PROPERTY(QVariantMap memoryStatusLine READ shownMemoryStatusLine NOTIFY memoryStatusChanged)
    Q_PROPERTY(QVariantMap pressure READ pressureChip NOTIFY pressureChanged)
    Q_PROPERTY(QVariantList rows READ rowsVariant NOTIFY rowsChanged)
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY tabChanged)
    Q_PROPERTY(QString listHint READ listHint NOTIFY tabChanged)
    Q_PROPERTY(QString listTint READ listTint NOTIFY tabChanged)
    Q_PROPERTY(bool listQuits READ listQuits NOTIFY tabChanged)
    Q_PROPERTY(bool diskTabShown READ diskTabShown NOTIFY tabChanged)
    Q_PROPERTY(QString samplerError READ samplerError NOTIFY samplerErrorChanged)

    // The history cards as rows with a role for each of trendCards' fields.
    Q_PROPERTY(kestrova::overview::CardFieldRows* trendRows READ trendRows CONSTANT)
    Q_PROPERTY(bool coresShown READ coresShown NOTIFY coreFiguresChanged)
    Q_PROPERTY(QVariantList coreUsages READ coreUsages NOTIFY coreFiguresChanged)
    Q_PROPERTY(QVariantList coreClusters READ coreClusters CONSTANT)
    Q_PROPERTY(QString coresTitle READ coresTitle CONSTANT)
public:
    enum class OverviewTab { cpu, memory, diskByApp };
    Q_ENUM(OverviewTab)

    static constexpr int rowLimit = 40;
    static constexpr int memorySegmentLimit = 6;

    explicit OverviewModel(QObject* parent = nullptr);

    // Derivations, each from published values only.
    static QString tabRawValue(OverviewTab tab);
    static std::optional<OverviewTab> tabFromRaw(const QString& raw);
    static std::optional<double> peakFraction(const QList<double>& history);
    static std::optional<QString> diskFreeText(const core::ResourceSnapshot& snapshot);
    static std::optional<QString> swapStatus(double swapOutRate, quint64 swapUsedBytes);
    static ResourceCardModel batteryCard(const core::BatteryStatus& battery);
    struct GridInputs {
        core::ResourceSnapshot snapshot;
        QList<double> cpuHistory;
        std::optional<double> gpuUsage;
        QList<double> gpuHistory;
        std::optional<core::BatteryStatus> battery;
        double swapOutRate = 0;
    };
    // CPU, Disk, GPU (with a reading), Battery (with a battery), Swap; the memory card goes second.
    static QList<ResourceCardModel> resourceCards(const GridInputs& in);
    static QList<TopAppsRow> cpuRows(const QList<core::AppUsage>& apps);
    static QList<TopAppsRow> memoryRows(const QList<core::AppUsage>& apps, quint64 totalMemory);
    static QList<TopAppsRow> diskRows(const QList<core::AppDiskUsage>& apps);
    static QString processCountText(qint64 count);

    // The history row: the GPU card shows with live readings or one archived minute.
    static bool gpuTrendShown(const QList<double>& liveGpu, const core::MetricHistory& archived);
    static double windowSeconds(ui::ChartWindow window);
    static QString trendCaption(ui::ChartWindow window, const QList<double>& live, const core::MetricHistory& archived,
                                double refreshInterval, const QDateTime& now);

    // A list's Quit or Force Quit on a row: the application's processes as the sweep listed them go to
    // the quit flow. Each sweep keeps of a waiting force quit only the processes it still lists.
    Q_INVOKABLE void handleQuit(const QVariant& row, bool force);
    void handleQuit(const TopAppsRow& row, bool force);
    void dropUnlisted(const QList<core::AppUsage>& apps);
    QuitFlow* quitFlow() const { return quitFlow_; }

    // The memory card's hover and status line.
    Q_INVOKABLE QVariantMap memoryStatus(const QString& hoveredID) const;
    Q_INVOKABLE QString segmentTooltip(const QVariant& segment) const;
    Q_INVOKABLE double segmentWidth(double barWidth, const QVariant& segment) const;
    Q_INVOKABLE double segmentOffset(double barWidth, int index) const;
    QVariantMap pressureChip() const;
    QString hoveredSegmentID() const { return hoveredSegmentID_; }
    void setHoveredSegmentID(const QString& id);
    // A segment's leave clears the hover only while that segment still holds it.
    Q_INVOKABLE void leaveSegment(const QString& id);
    QVariantMap memoryStatusLine() const { return memoryStatus(hoveredSegmentID_); }
    QVariantMap shownMemoryStatusLine() const { return shown_ ? shown_->status : memoryStatusLine(); }
    Q_INVOKABLE QString revealInFileManager(const QUrl& url);

    core::SystemMonitor* monitor() const { return monitor_; }
    void setMonitor(core::SystemMonitor* monitor);
    core::ProcessManager* processManager() const { return processManager_; }
    void setProcessManager(core::ProcessManager* manager);
    core::MetricHistoryRecorder* history() const { return history_; }
    void setHistory(core::MetricHistoryRecorder* history);
    core::UserDefaults* defaults() const { return defaults_; }
    // The given store, or the program's own when the host gives none.
    core::UserDefaults& store() const;
    void setDefaults(core::UserDefaults* defaults);
    MemoryCleaner* cleaner() const { return cleaner_; }
    void setCleaner(MemoryCleaner* cleaner);

    disks::DiskMonitor* disk() const { return disk_; }
    void setDisk(disks::DiskMonitor* disk);
    hardware::PowerMonitor* power() const { return power_; }
    void setPower(hardware::PowerMonitor* power);
    // What the two monitors give, settable alone for a host without them (tests).
    void setAppDisks(QList<core::AppDiskUsage> disks);
    QString diskError() const { return diskError_; }
    void setDiskError(const QString& error);
    void setGpuUsage(std::optional<double> usage);
    QList<double> gpuHistory() const { return gpuHistory_; }
    void setGpuHistory(const QList<double>& history);
    void setBattery(std::optional<core::BatteryStatus> battery);

    QString tab() const { return tabRawValue(tab_); }
    OverviewTab currentTab() const { return tab_; }
    void setTab(const QString& raw);
    QStringList tabs() const;
    ui::ChartWindow window() const;
    QString windowName() const { return ui::chartWindowName(window()); }
    void setWindowName(const QString& name);

    QList<ResourceCardModel> resourceCards() const;
    CardFieldRows* firstCardRows() const { return firstCardRows_; }
    CardFieldRows* laterCardRows() const { return laterCardRows_; }
    CardFieldRows* trendRows() const { return trendRows_; }
    // A card's fields by their property names, as the rows give them.
    static QVariantMap cardFields(const ResourceCardModel& card);
    int tabIndex() const;
    void setTabIndex(int index);
    int windowIndex() const;
    void setWindowIndex(int index);
    quint64 usedMemoryBytes() const;
    double usedMemoryBytesValue() const { return static_cast<double>(usedMemoryBytes()); }
    quint64 totalMemoryBytes() const;
    double totalMemoryBytesValue() const { return static_cast<double>(totalMemoryBytes()); }
    qint64 pressureLevel() const;
    QList<MemorySegment> memorySegments() const;
    // As the views were last told (worked out afresh before the first notification).
    QVariantList memorySegmentsVariant() const;
    QList<TopAppsRow> rows() const;
    QVariantList rowsVariant() const;
    QString listTitle() const;
    QString listHint() const;
    QString listTint() const;
    bool listQuits() const { return tab_ != OverviewTab::diskByApp; }
    bool diskTabShown() const { return tab_ == OverviewTab::diskByApp; }
    QString samplerError() const;
    QVariantList trendCards() const;
    bool coresShown() const;
    QVariantList coreUsages() const;
    QVariantList coreClusters() const;
    QString coresTitle() const;

signals:
    void inputsChanged();
    // Once for each pass and each change of the inputs; the views read the notifications below, each
    // sent only when what it covers reads differently.
    void figuresChanged();
    void cardsChanged();
    void memoryChanged();
    void totalMemoryChanged();
    void pressureChanged();
    void segmentsChanged();
    void rowsChanged();
    void samplerErrorChanged();
    void trendsChanged();
    void coreFiguresChanged();
    void tabChanged();
    void windowChanged();
    void memoryStatusChanged();

private:
    void watchStore();
    // The monitor publishes a pass as several signals in one turn of the event loop; the views read
    // the figures once for them all, on the next turn.
    void figuresMoved();
    bool figuresPending_ = false;
    bool heldForPass_ = false;
    // Compares what the views show with what they were last told, and tells them what moved.
    void notifyMoved();
    // The views read these, so each pass derives its figures once rather than once per binding.
    struct Shown {
        QList<ResourceCardModel> cards;
        QVariantList segmentValues;
        quint64 used = 0, total = 0;
        qint64 pressure = 0;
        QList<MemorySegment> segments;
        QList<TopAppsRow> rows;
        QString samplerError;
        QVariantList trends;
        QVariantList cores;
        QVariantMap status;
    };
    std::optional<Shown> shown_;

    QPointer<core::SystemMonitor> monitor_;
    QPointer<core::ProcessManager> processManager_;
    QPointer<core::MetricHistoryRecorder> history_;
    QPointer<core::UserDefaults> defaults_;
    QPointer<MemoryCleaner> cleaner_;
    QPointer<disks::DiskMonitor> disk_;
    QPointer<hardware::PowerMonitor> power_;
    QList<core::AppDiskUsage> appDisks_;
    QString diskError_;
    std::optional<double> gpuUsage_;
    QList<double> gpuHistory_;
    std::optional<core::BatteryStatus> battery_;

    QuitFlow* quitFlow_;
    CardFieldRows* firstCardRows_;
    CardFieldRows* laterCardRows_;
    CardFieldRows* trendRows_;
    OverviewTab tab_ = OverviewTab::cpu;
    QString hoveredSegmentID_;
    QMetaObject::Connection storeConnection_;
    QList<QMetaObject::Connection> monitorConnections_;
};

} // namespace kestrova::overview
