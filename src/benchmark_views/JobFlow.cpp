/*
 * Ties the generic section chain to benchmark categories and publishes it to QML. The categoryFlow
 * function supplies the mapping from kind to category and the full-scale score, and JobFlow::build
 * does the computing. The model then turns each node into a row keyed by its category and
 * announces the chain-wide values with one signal.
 */
#include "benchmark_views/JobFlow.h"

#include "benchmark_views/BenchmarkComponents.h"

#include <QVariantMap>

namespace kestrova::benchmark_views {

QString FlowSectionTraits<benchmark::BenchmarkCategory>::symbolName(benchmark::BenchmarkCategory c) { return categorySymbol(c); }

QString flowNodeStateName(FlowNodeState state) {
    switch (state) {
    case FlowNodeState::queued: return QStringLiteral("queued");
    case FlowNodeState::routing: return QStringLiteral("routing");
    case FlowNodeState::routed: return QStringLiteral("routed");
    case FlowNodeState::measuring: return QStringLiteral("measuring");
    case FlowNodeState::measured: return QStringLiteral("measured");
    }
    return {};
}

CategoryFlow categoryFlow(const QList<benchmark::BenchmarkKind>& kinds, const CategoryFlow::Mode& mode,
                          const QSet<benchmark::BenchmarkKind>& finished,
                          const QHash<benchmark::BenchmarkCategory, double>& scores) {
    // The job type is spelled out because a lambda cannot be matched to the std::function
    // parameter during template deduction.
    return CategoryFlow::build<benchmark::BenchmarkKind>(
        kinds, [](const benchmark::BenchmarkKind& k) { return benchmark::category(k); }, mode, finished, scores, fullScale);
}

QString chainSummary(const CategoryFlow& flow) {
    if (const auto i = flow.measuringIndex())
        return QStringLiteral("Measuring ") + FlowSectionTraits<benchmark::BenchmarkCategory>::title(flow.nodes[*i].section);
    // The threshold lets an almost full section count: four sections at progress 0.749 reach
    // 2.996, so the third stands at 0.996 and the text says 3 of 4.
    const auto armed = std::count_if(flow.nodes.begin(), flow.nodes.end(), [](const auto& n) { return n.armed > 0.99; });
    return QStringLiteral("%1 of %2 sections armed").arg(armed).arg(flow.nodes.size());
}

JobFlowModel::JobFlowModel(QObject* parent) : KeyedListModel(parent) { setKey(QStringLiteral("key")); }

void JobFlowModel::setFlow(const CategoryFlow& flow) {
    // The row count is compared as well, so an equal flow still rebuilds rows that no longer match
    // it in number.
    if (flow == flow_ && count() == flow.nodes.size()) return;
    // Stored before the rows change, so anything reacting to a row update already reads the new
    // chain-wide values.
    flow_ = flow;
    using Traits = FlowSectionTraits<benchmark::BenchmarkCategory>;
    QVariantList rows;
    for (const auto& node : flow.nodes) {
        rows.append(QVariantMap{
            {QStringLiteral("key"), Traits::key(node.section)},
            {QStringLiteral("title"), Traits::title(node.section)},
            {QStringLiteral("symbolName"), Traits::symbolName(node.section)},
            {QStringLiteral("state"), flowNodeStateName(node.state)},
            {QStringLiteral("armed"), node.armed},
            {QStringLiteral("fill"), node.fill},
        });
    }
    setValues(rows);
    emit flowChanged();
}

} // namespace kestrova::benchmark_views
