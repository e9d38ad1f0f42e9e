#include "aiusage/ModelPricing.h"

#include <QStringView>
#include <algorithm>
#include <mutex>

namespace kestrova::aiusage {
namespace {

std::mutex& pricingLock() {
    static std::mutex lock;
    return lock;
}

QList<std::pair<QString, ModelPricing>>& overrides() {
    static QList<std::pair<QString, ModelPricing>> table;
    return table;
}

} // namespace

std::optional<ModelPricing> ModelPricing::lookup(const QString& model) {
    const QString id = model.toLower();
    {
        std::lock_guard guard(pricingLock());
        for (const auto& [prefix, pricing] : overrides())
            if (id.startsWith(prefix)) return pricing;
    }
    for (const Row& row : builtInRates)
        if (id.startsWith(QStringView(row.prefix)))
            return ModelPricing{row.inputPerMillion, row.outputPerMillion};
    return std::nullopt;
}

void ModelPricing::installOverrides(const QList<std::pair<QString, ModelPricing>>& rows) {
    QList<std::pair<QString, ModelPricing>> kept;
    for (const auto& row : rows)
        if (!row.first.isEmpty()) kept.append(row);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::lock_guard guard(pricingLock());
    overrides() = std::move(kept);
}

QList<std::pair<QString, ModelPricing>> ModelPricing::overrideRates() {
    std::lock_guard guard(pricingLock());
    return overrides();
}

} // namespace kestrova::aiusage
