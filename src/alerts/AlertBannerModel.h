#pragma once

#include "alerts/AlertCenter.h"
#include "alerts/ResourceAlert.h"
#include "core/ProcessManager.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace kestrova::alerts {


// The dashboard's alert banners: the first alerts of the alert centre that fit the area the dashboard
// gives, one card each (keyed by the alert's identifier, so a card keeps its state while it stays), the line
// about those left out, and the cards' actions. A warning card collapses itself 15 s after it first shows;
// a critical one stays open. Main thread only.
class AlertBannerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::alerts::AlertCenter* alerts READ alerts WRITE setAlerts NOTIFY alertsChanged)
    Q_PROPERTY(kestrova::core::ProcessManager* processManager READ processManager WRITE setProcessManager NOTIFY
                   processManagerChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY layoutChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY layoutChanged)
    Q_PROPERTY(int maxCards READ maxCards NOTIFY layoutChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString overflowText READ overflowText NOTIFY overflowChanged)
    // A quit that was refused or failed: the alert's title and the reason, until dismissed.
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    enum Role {
        AlertIdRole = Qt::UserRole + 1,
        TitleRole,
        MessageRole,
        SuggestionRole,
        ActionLabelRole,
        HasActionRole,
        CriticalRole,
        SymbolRole,
        ExpandedRole,
    };
    static constexpr double kCollapseSeconds = 15;
    static constexpr double kNoticeSeconds = 12;

    // The layout rules: cards 330 wide when the width is unknown, else the width less 32 within 220...330;
    // (height − 32) / 190 cards, at least 1, and no limit when the height is unknown (-1).
    static double cardWidthFor(double width);
    static int maxCardsFor(double height);
    static QString overflowTextFor(qsizetype hidden);
    static QString symbolFor(ResourceAlert::Resource resource);

    explicit AlertBannerModel(QObject* parent = nullptr);
    ~AlertBannerModel() override;

    AlertCenter* alerts() const { return alerts_; }
    void setAlerts(AlertCenter* alerts);
    core::ProcessManager* processManager() const { return processManager_; }
    void setProcessManager(core::ProcessManager* manager);
    double availableWidth() const { return width_; }
    void setAvailableWidth(double width);
    double availableHeight() const { return height_; }
    void setAvailableHeight(double height);
    double cardWidth() const { return cardWidthFor(width_); }
    int maxCards() const { return maxCardsFor(height_); }
    int count() const { return int(rows_.size()); }
    QString overflowText() const { return overflowText_; }
    QString noticeTitle() const { return noticeTitle_; }
    QString notice() const { return notice_; }

    // The card's action button, by the alert's mitigation.
    Q_INVOKABLE void act(const QString& alertId);
    // The card's hide button: 15 minutes.
    Q_INVOKABLE void snooze(const QString& alertId);
    Q_INVOKABLE void setExpanded(const QString& alertId, bool expanded);
    Q_INVOKABLE void dismissNotice();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void alertsChanged();
    void processManagerChanged();
    void layoutChanged();
    void countChanged();
    void overflowChanged();
    void noticeChanged();

private:
    struct Row {
        ResourceAlert alert;
        bool expanded = true;
        // Ends the card's pending collapse with the card.
        std::unique_ptr<QObject> life = std::make_unique<QObject>();
    };

    void sync();
    void insertRow(int at, const ResourceAlert& alert);
    int rowOf(const QString& alertId) const;
    void setNotice(const QString& title, const QString& text);
    void actioned();

    QPointer<AlertCenter> alerts_;
    QPointer<core::ProcessManager> processManager_;
    QMetaObject::Connection alertsConnection_;
    double width_ = qQNaN();
    double height_ = qQNaN();
    std::vector<Row> rows_;
    QString overflowText_;
    QString noticeTitle_, notice_;
    std::unique_ptr<QObject> noticeLife_;
};

} // namespace kestrova::alerts
