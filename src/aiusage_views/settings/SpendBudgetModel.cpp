#include "aiusage_views/settings/SpendBudgetModel.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "core/Formatters.h"
#include "core/UserDefaults.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kestrova::aiusage_views {

namespace {

double storedNumber(const QString& key, double fallback) {
    const auto value = core::UserDefaults::standard().doubleValue(key);
    return value && std::isfinite(*value) ? *value : fallback;
}

QString budgetText(double value) {
    // The locale's digits with no more than two decimals, as the field shows and reads them.
    QString text = QLocale().toString(value, 'f', 2);
    const QString point = QLocale().decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

} // namespace

QString SpendBudgetModel::spendSummaryFor(double dailyBudget, double monthlyBudget, double ledgerToday,
                                          double providerToday, double ledgerMonth, double providerMonth) {
    // The ledger and the providers often count the same requests, so each period shows the larger figure.
    const double today = std::max(ledgerToday, providerToday);
    const double month = std::max(ledgerMonth, providerMonth);
    QStringList parts;
    if (dailyBudget > 0)
        parts.append(core::formatMoney(today) + QStringLiteral(" of ") + core::formatMoney(dailyBudget) +
                     QStringLiteral(" today"));
    if (monthlyBudget > 0)
        parts.append(core::formatMoney(month) + QStringLiteral(" of ") + core::formatMoney(monthlyBudget) +
                     QStringLiteral(" this month"));
    if (parts.isEmpty()) return {};
    return QStringLiteral("Currently ") + parts.join(QStringLiteral(" · ")) + QLatin1Char('.');
}

QString SpendBudgetModel::warnTextFor(const QVariant& stored) {
    bool ok = false;
    double value = stored.toDouble(&ok);
    if (!stored.isValid() || !ok || !std::isfinite(value)) value = 80;
    // Truncated towards zero, as a whole number; far outside int it is shown as the slider's ends.
    value = std::clamp(std::trunc(value), -1e9, 1e9);
    return QString::number(static_cast<qint64>(value)) + QStringLiteral("% of budget");
}

SpendBudgetModel::SpendBudgetModel(AIUsageSettingsView& settings) : QObject(&settings), settings_(settings) {
    connect(&settings, &AIUsageSettingsView::changed, this, &SpendBudgetModel::changed);
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == dailyBudgetKey || key == monthlyBudgetKey || key == warnPercentKey) emit changed();
    });
}

double SpendBudgetModel::dailyBudget() const {
    return storedNumber(dailyBudgetKey, 0);
}
double SpendBudgetModel::monthlyBudget() const {
    return storedNumber(monthlyBudgetKey, 0);
}
double SpendBudgetModel::budgetWarnPercent() const {
    return storedNumber(warnPercentKey, 80);
}
QString SpendBudgetModel::dailyBudgetText() const {
    return budgetText(dailyBudget());
}
QString SpendBudgetModel::monthlyBudgetText() const {
    return budgetText(monthlyBudget());
}

QString SpendBudgetModel::warnText() const {
    return warnTextFor(core::UserDefaults::standard().value(warnPercentKey));
}

bool SpendBudgetModel::warnEnabled() const {
    return dailyBudget() > 0 || monthlyBudget() > 0;
}

QString SpendBudgetModel::spendSummary() const {
    const aiusage::TokenLedger* ledger = settings_.ledger();
    const aiusage::ProviderUsageMonitor* providerUsage = settings_.providerUsage();
    return spendSummaryFor(dailyBudget(), monthlyBudget(), ledger ? ledger->todayCost() : 0,
                           providerUsage ? providerUsage->todayCost() : 0, ledger ? ledger->monthCost() : 0,
                           providerUsage ? providerUsage->monthCost() : 0);
}

bool SpendBudgetModel::setBudget(const QString& key, const QString& text) {
    if (key != dailyBudgetKey && key != monthlyBudgetKey) return false;
    const QString trimmed = text.trimmed();
    bool ok = trimmed.isEmpty();
    double value = 0;
    if (!ok) value = QLocale().toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || value < 0) {
        emit changed(); // the field shows the stored value again
        return false;
    }
    core::UserDefaults::standard().setValue(key, std::round(value * 100) / 100);
    return true;
}

void SpendBudgetModel::setWarnPercent(double value) {
    if (!std::isfinite(value)) return;
    core::UserDefaults::standard().setValue(warnPercentKey,
                                            std::clamp(std::round(value / 5) * 5, 50.0, 95.0));
}

} // namespace kestrova::aiusage_views
