#pragma once

#include "alerts/AdviceTrash.h"
#include "alerts/AdvisorEngine.h"
#include "core/Navigation.h"
#include "core/ProcessManager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::alerts {

// The Optimize section's state and actions: the engine's advice grouped by category, the header's texts,
// and what the cards' buttons do (open a section by its raw name, show a file, trash after a
// confirmation, quit, hand an app to the uninstaller). Main thread; only the move to the Trash runs on a
// background thread.
class AdvisorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::alerts::AdvisorEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(kestrova::core::Navigation* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(kestrova::core::ProcessManager* processManager READ processManager WRITE setProcessManager NOTIFY
                   processManagerChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY contentChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY contentChanged)
    Q_PROPERTY(QString scanButtonText READ scanButtonText NOTIFY contentChanged)
    Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY contentChanged)
    Q_PROPERTY(QString reclaimableText READ reclaimableText NOTIFY contentChanged)
    Q_PROPERTY(QString scannedText READ scannedText NOTIFY contentChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY lastResultChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool confirmingTrash READ confirmingTrash NOTIFY confirmingTrashChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmingTrashChanged)
public:
    explicit AdvisorViewModel(QObject* parent = nullptr);

    AdvisorEngine* engine() const { return engine_; }
    void setEngine(AdvisorEngine* engine);
    core::Navigation* appState() const { return appState_; }
    void setAppState(core::Navigation* appState);
    core::ProcessManager* processManager() const { return processManager_; }
    void setProcessManager(core::ProcessManager* manager);

    QVariantList groups() const;
    bool isScanning() const { return engine_ && engine_->isScanning(); }
    QString scanButtonText() const;
    bool showsSummary() const { return engine_ && engine_->adviceCount() > 0; }
    bool showsEmptyState() const { return !showsSummary() && !isScanning(); }
    QString reclaimableText() const;
    QString scannedText() const;
    ui::ActionOutcome lastResult() const { return engine_ ? engine_->lastResultOrNone() : ui::ActionOutcome(); }
    QString message() const { return message_; }
    bool confirmingTrash() const { return confirming_; }
    QString confirmTitle() const;
    const QList<QUrl>& pendingTrash() const { return pending_; }

    // The section came on screen: scans when there is no advice yet.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void scan();
    // The button `label` of the advice `adviceId`, or of its row `rowId` when that is not empty.
    Q_INVOKABLE void perform(const QString& adviceId, const QString& rowId, const QString& label);
    void perform(const core::AdviceAction& action);
    // The confirmation's two answers; cancelling keeps the pending items and moves nothing.
    Q_INVOKABLE void moveToTrash();
    Q_INVOKABLE void cancelTrash();

    static QString headingOf(core::AdviceCategory category);
    static QString symbolOf(core::AdviceCategory category);
    static QString subtitleOf(core::AdviceCategory category);

signals:
    void engineChanged();
    void appStateChanged();
    void processManagerChanged();
    void contentChanged();
    void lastResultChanged();
    void messageChanged();
    void confirmingTrashChanged();
    // After a move to the Trash has set its message (tests wait for it).
    void trashFinished();

private:
    void setMessage(const QString& text);
    void setConfirming(bool on);

    QPointer<AdvisorEngine> engine_;
    QPointer<core::Navigation> appState_;
    QPointer<core::ProcessManager> processManager_;
    QList<QUrl> pending_;
    bool confirming_ = false;
    QString message_;
};

// A card's rows: all of them when expanded or when there are at most three, else the first three, with a
// toggle below four or more.
class AdviceRowsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(bool showsToggle READ showsToggle NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
public:
    static constexpr int kCollapsedRows = 3;
    using QObject::QObject;
    int total() const { return total_; }
    void setTotal(int n);
    bool expanded() const { return expanded_; }
    void setExpanded(bool on);
    int shownCount() const { return expanded_ || total_ <= kCollapsedRows ? total_ : kCollapsedRows; }
    bool showsToggle() const { return total_ > kCollapsedRows; }
    QString toggleText() const {
        return expanded_ ? QStringLiteral("Show Fewer") : QStringLiteral("Show All ") + QString::number(total_);
    }
    Q_INVOKABLE void toggle() { setExpanded(!expanded_); }

signals:
    void changed();

private:
    int total_ = 0;
    bool expanded_ = false;
};

} // namespace kestrova::alerts
