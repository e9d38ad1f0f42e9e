/*
 * Backs the model rates group of the settings: it lists stored rates, finds models in use that
 * have no price, and runs the rate editor. The editor's texts stay raw until setRate() parses them
 * and passes them to the source store. After a stored or removed rate it asks the settings object
 * to refresh usage. The displayed lists are rebuilt from the services on each read, and the
 * settings object's changed signal tells QML when to read them.
 */
#include "aiusage_views/settings/ModelRatesModel.h"

#include "aiusage/ModelPricing.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "core/Formatters.h"
#include "core/Plural.h"

#include <QLocale>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace kestrova::aiusage_views {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Space separators and tabs only, as the rate editor trims; line breaks stay.
QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Turns editor text into a price; nullopt means the text is not a number. "$3,50" becomes "3.50"
// and gives 3.5, while "1,234.5" becomes "1.234.5" and is rejected.
std::optional<double> ModelRatesModel::parseRate(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('$'));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    // Trimmed after the dollar sign is removed, so the blank in "$ 3" goes as well.
    cleaned = trimBlanks(cleaned);
    // An empty field, or one with just a dollar sign, counts as a price of zero and not as an
    // error.
    if (cleaned.isEmpty()) return 0.0;
    // The whole text is the number: the C locale's reader would also pass surrounding line breaks.
    if (std::any_of(cleaned.cbegin(), cleaned.cend(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    // Infinity and not-a-number are no price; the store refuses negatives with its own message.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Merges both model lists into one sorted list without duplicates, keeping the names for which the
// pricing lookup finds nothing.
QStringList ModelRatesModel::unratedModelsFor(const QStringList& ledgerModels,
                                              const QStringList& providerModels) {
    QSet<QString> seen;
    QStringList out;
    for (const QStringList* list : {&ledgerModels, &providerModels})
        for (const QString& model : *list) {
            if (seen.contains(model)) continue;
            // Recorded before the lookup, so a name that occurs many times is looked up once,
            // whether or not it has a price.
            seen.insert(model);
            if (model != QLatin1String("unknown") && !aiusage::ModelPricing::lookup(model)) out.append(model);
        }
    // Sorting makes the order independent of which service reported a model first.
    std::sort(out.begin(), out.end());
    return out;
}

// The settings object is both parent and reference, so it outlives this model and settings_ stays
// valid.
ModelRatesModel::ModelRatesModel(AIUsageSettingsView& settings) : QObject(&settings), settings_(settings) {
    connect(&settings, &AIUsageSettingsView::changed, this, &ModelRatesModel::changed);
}

QVariantList ModelRatesModel::rateRows() const {
    QVariantList rows;
    if (!settings_.sources()) return rows;
    for (const aiusage::ModelRate& rate : settings_.sources()->modelRates())
        rows.append(QVariantMap{
            {QStringLiteral("id"), rate.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("prefix"), rate.prefix},
            {QStringLiteral("priceText"),
             core::formatMoney(rate.inputPerMillion) + QStringLiteral("/M in · ") +
                 core::formatMoney(rate.outputPerMillion) + QStringLiteral("/M out")},
        });
    return rows;
}

// Either service may be absent; its list is then empty and the other one still counts.
QStringList ModelRatesModel::unratedModels() const {
    QStringList ledgerModels, providerModels;
    if (const aiusage::TokenLedger* ledger = settings_.ledger())
        for (const aiusage::TokenRollup& rollup : ledger->rollups().byModel)
            ledgerModels.append(rollup.label);
    if (const aiusage::ProviderUsageMonitor* providerUsage = settings_.providerUsage())
        for (const aiusage::ProviderUsageSnapshot& snapshot : providerUsage->snapshots())
            for (const aiusage::ProviderModelUsage& model : snapshot.byModel)
                providerModels.append(model.model);
    return unratedModelsFor(ledgerModels, providerModels);
}

QString ModelRatesModel::unratedText() const {
    // Recomputes the list on each call, so the count agrees with what unratedModels() returns at
    // that moment.
    const qsizetype count = unratedModels().size();
    if (count == 0) return {};
    return core::counted(count, QStringLiteral("model")) +
           QStringLiteral(" in your usage have no rate — counted, but shown as $0.00:");
}

void ModelRatesModel::setRatePrefix(const QString& text) {
    if (ratePrefix_ == text) return;
    ratePrefix_ = text;
    emit rateEditorChanged();
}

void ModelRatesModel::setRateInput(const QString& text) {
    if (rateInput_ == text) return;
    rateInput_ = text;
    emit rateEditorChanged();
}

void ModelRatesModel::setRateOutput(const QString& text) {
    if (rateOutput_ == text) return;
    rateOutput_ = text;
    emit rateEditorChanged();
}

bool ModelRatesModel::canSetRate() const {
    // Checks only that the prefix is not blank; the two prices are checked in setRate().
    return !trimBlanks(ratePrefix_).isEmpty();
}

// Prepares the editor for a chosen model. Old prices are cleared so they are not carried over to
// it, and one signal covers all three fields.
void ModelRatesModel::fillRateEditor(const QString& model) {
    ratePrefix_ = model;
    rateInput_.clear();
    rateOutput_.clear();
    emit rateEditorChanged();
}

bool ModelRatesModel::setRate() {
    const auto input = parseRate(rateInput_);
    // The output price is parsed only if the input price was valid; either failure gives the same
    // message.
    const auto output = input ? parseRate(rateOutput_) : std::nullopt;
    if (!input || !output) {
        rateError_ = rateParseError;
        emit rateEditorChanged();
        return false;
    }
    rateError_ = settings_.sources() ? settings_.sources()->upsertRate(ratePrefix_, *input, *output)
                                     : std::optional<QString>();
    // The store's refusal is shown as it is, and the typed texts remain for correction.
    if (rateError_) {
        emit rateEditorChanged();
        return false;
    }
    settings_.refreshUsage();
    // The fields are cleared only after success, and the signal below also announces that the
    // error is gone.
    ratePrefix_.clear();
    rateInput_.clear();
    rateOutput_.clear();
    emit rateEditorChanged();
    return true;
}

void ModelRatesModel::removeRate(const QString& id) {
    // Text that is not a UUID yields a null id, and the method then returns without touching the
    // store.
    const QUuid uuid = QUuid::fromString(id);
    if (!settings_.sources() || uuid.isNull()) return;
    for (const aiusage::ModelRate& rate : settings_.sources()->modelRates())
        if (rate.id == uuid) {
            // Passes a copy, so the argument does not depend on the list element the loop refers
            // to while the store removes it. The return below ends the loop, so iteration does not
            // go on after the removal.
            settings_.sources()->removeRate(aiusage::ModelRate(rate));
            settings_.refreshUsage();
            return;
        }
}

} // namespace kestrova::aiusage_views
