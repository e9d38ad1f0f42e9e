#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrova::aiusage_views {

class AIUsageSettingsView;

// The spend budget group: the daily and monthly budgets and the warning level, written straight into the
// user settings, and the spend so far against them.
class SpendBudgetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The AI usage settings make their groups.")
    Q_PROPERTY(double dailyBudget READ dailyBudget NOTIFY changed)
    Q_PROPERTY(double monthlyBudget READ monthlyBudget NOTIFY changed)
    Q_PROPERTY(double budgetWarnPercent READ budgetWarnPercent NOTIFY changed)
    Q_PROPERTY(QString dailyBudgetText READ dailyBudgetText NOTIFY changed)
    Q_PROPERTY(QString monthlyBudgetText READ monthlyBudgetText NOTIFY changed)
    Q_PROPERTY(QString warnText READ warnText NOTIFY changed)
    Q_PROPERTY(bool warnEnabled READ warnEnabled NOTIFY changed)
    Q_PROPERTY(QString spendSummary READ spendSummary NOTIFY changed)

public:
    static inline const QString dailyBudgetKey = QStringLiteral("aiDailyBudget");
    static inline const QString monthlyBudgetKey = QStringLiteral("aiMonthlyBudget");
    static inline const QString warnPercentKey = QStringLiteral("aiBudgetWarnPercent");

    // "Currently … today · … this month." with each period's larger figure; empty without a budget.
    static QString spendSummaryFor(double dailyBudget, double monthlyBudget, double ledgerToday,
                                   double providerToday, double ledgerMonth, double providerMonth);
    // The stored percentage as the slider's caption; a value that is not a finite number reads as 80.
    static QString warnTextFor(const QVariant& stored);

    explicit SpendBudgetModel(AIUsageSettingsView& settings);

    double dailyBudget() const;
    double monthlyBudget() const;
    double budgetWarnPercent() const;
    QString dailyBudgetText() const;
    QString monthlyBudgetText() const;
    QString warnText() const;
    bool warnEnabled() const;
    QString spendSummary() const;

    // A field's text in the user's locale (refused when it is not a number of 0 or more), and the
    // slider's value (snapped to 50 … 95 in steps of 5).
    Q_INVOKABLE bool setBudget(const QString& key, const QString& text);
    Q_INVOKABLE void setWarnPercent(double value);

signals:
    void changed();

private:
    AIUsageSettingsView& settings_;
};

} // namespace kestrova::aiusage_views
