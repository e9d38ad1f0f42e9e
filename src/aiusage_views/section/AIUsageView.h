#pragma once

#include "aiusage/APIFlowMonitor.h"
#include "aiusage/LedgerRollups.h"
#include "aiusage/LocalInference.h"
#include "aiusage/ProviderAccount.h"
#include "aiusage/ProviderUsageSnapshot.h"
#include "aiusage/TokenUsageRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

namespace kestrova::aiusage_views {

// What the AI usage section shows, worked out from the services' published values. Nothing is kept: the
// view-model asks again each time a service publishes. Tints are colour names of the kit's Theme
// ("blue", "secondary", …), symbols names of its symbol table; every text from outside (model ids,
// project and process names, hosts, provider messages) is passed through as it stands, for the view to
// draw as plain text.
class AIUsageView {
public:
    AIUsageView() = delete;

    static constexpr int rollupLimit = 6;
    static constexpr int providerModelLimit = 5;

    // The four tiles: title, value, detail, symbol, tint.
    static QVariantList summaryTiles(const aiusage::LedgerRollups& rollups);

    // The day labels that carry an axis mark: all of up to eight, else every k-th from the first, k the
    // ceiling of an eighth of the count.
    static QStringList chartDayLabels(const QStringList& labels);
    // What a mark shows: the last five characters (month and day of "yyyy-MM-dd").
    static QString axisText(const QString& label);
    // One bar per day, oldest first: id, label, cost, height (share of the largest cost) and the axis
    // text ("" for a day without a mark).
    static QVariantList dailyBars(const QList<aiusage::TokenRollup>& byDay);
    // The cost axis: about four even marks from $0 up to at least the largest cost, each value, text and
    // height (share of the top mark, which the bars are drawn against too).
    static QVariantList costMarks(double largestCost);
    static double costAxisTop(double largestCost);

    // The first `limit` rows, each scaled against the largest cost among them, and the "+ N more" line
    // ("" when nothing is left out): rows, more, empty.
    static QVariantMap rollupList(const QList<aiusage::TokenRollup>& rows, int limit = rollupLimit);
    // label, cost, bar (0…1), detail, tooltip.
    static QVariantMap rollupRow(const aiusage::TokenRollup& row, double largestCost);
    // "By model", "By project" and, from two sources on, "By agent": title, symbol, list.
    static QVariantList rollupCards(const aiusage::LedgerRollups& rollups);

    // One snapshot's block: name, symbol, total, summary, models (the first five: model, figures),
    // unpriced ("" when every token is priced).
    static QVariantMap providerBlock(const aiusage::ProviderUsageSnapshot& snapshot);
    // "<name>: <error>" for each stored account, in stored order, whose id has an error.
    static QStringList accountErrors(const QList<aiusage::ProviderAccount>& accounts,
                                     const QHash<QUuid, QString>& errors);

    // One connection row: id, symbol, symbolTint, processName, provider ("" without one), providerAI,
    // detail, rateIn, rateOut.
    static QVariantMap connectionRow(const aiusage::APIConnection& connection);
    // "<bytes>/s" of the whole part of the rate; below 0 or not a number reads as 0.
    static QString rateText(double bytesPerSecond);
    // "1 socket", "0 sockets", "2 sockets".
    static QString socketText(qint64 count);

    // One local server: name, endpoint, loaded, models (name, size: "" for a size of 0).
    static QVariantMap localServerRow(const aiusage::LocalModelServer& server);

    static const QString& provenanceText();
    static const QString& rateTooltip();
};

} // namespace kestrova::aiusage_views
