/*
 * Models a run as a chain of sections, each holding a state, an energy level and a fill, and
 * exposes that chain to QML. JobFlow::build groups jobs into sections and then follows one of four
 * modes: idle, routing by progress, measuring by finished jobs, or settled by score. The result is
 * a plain value with equality, which lets JobFlowModel skip a flow it already shows. JobFlowModel
 * keeps the current flow and answers its properties from it, so setFlow is the one way to change
 * what a view sees.
 */
#pragma once

#include "benchmark/BenchmarkModel.h"
#include "ui/KeyedListModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <cmath>
#include <concepts>
#include <functional>
#include <optional>
#include <variant>

namespace kestrova::benchmark_views {

// What a section type tells the conduit: its chip's symbol and its spoken title. Sections are also
// hashed (set members, score keys), which QSet and QHash check where they are used.
template <typename S>
struct FlowSectionTraits;

// Equality is required because build finds repeated sections by comparison. The `key` function is
// left out of the concept, since the chain itself never calls it and only the list model does.
template <typename S>
concept FlowSection = std::equality_comparable<S> && requires(const S& s) {
    { FlowSectionTraits<S>::symbolName(s) } -> std::convertible_to<QString>;
    { FlowSectionTraits<S>::title(s) } -> std::convertible_to<QString>;
};

template <>
struct FlowSectionTraits<benchmark::BenchmarkCategory> {
    static QString symbolName(benchmark::BenchmarkCategory c);
    static QString title(benchmark::BenchmarkCategory c) { return benchmark::title(c); }
    static QString key(benchmark::BenchmarkCategory c) { return benchmark::rawValue(c); }
};

// The meaning of `routed` depends on the mode: while routing, the section has its full energy;
// while measuring, some of its jobs are finished but it is not the current section.
enum class FlowNodeState { queued, routing, routed, measuring, measured };
QString flowNodeStateName(FlowNodeState state);

// A chain of sections a run's jobs fall into, and how far energy and results have reached along it.
// Pure: built from its arguments alone.
template <FlowSection Section>
struct JobFlow {
    struct Node {
        Section section;
        FlowNodeState state = FlowNodeState::queued;
        // Both `armed` and `fill` are kept within 0 to 1 by build. The first is the energy that
        // has arrived, the second the share of finished jobs or of the full-scale score.
        double armed = 0;
        double fill = 0;
        friend bool operator==(const Node&, const Node&) = default;
    };
    struct Routing {
        double progress = 0;
    };
    struct Idle {};
    struct Measuring {};
    struct Settled {};
    using Mode = std::variant<Routing, Idle, Measuring, Settled>;

    QList<Node> nodes;
    // Chain-wide share from 0 to 1: the fuse progress while routing, finished jobs over all jobs
    // while measuring, 1 once settled and 0 when idle.
    double routed = 0;
    bool isFlowing = false;

    friend bool operator==(const JobFlow&, const JobFlow&) = default;

    // Returning the first match is enough, because build makes sections distinct and marks at most
    // one of them as measuring.
    std::optional<qsizetype> measuringIndex() const {
        for (qsizetype i = 0; i < nodes.size(); ++i)
            if (nodes[i].state == FlowNodeState::measuring) return i;
        return std::nullopt;
    }

    template <typename Job>
    static JobFlow build(const QList<Job>& jobs, const std::function<Section(const Job&)>& sectionOf, const Mode& mode,
                         const QSet<Job>& finished, const QHash<Section, double>& scores, double scale) {
        // Sections keep the order in which their first job appears, so the order of `jobs` decides
        // the order of the chain. Jobs in sections A, B, A give the chain A, B.
        JobFlow flow;
        QList<Section> sections;
        for (const auto& job : jobs)
            if (const Section s = sectionOf(job); !sections.contains(s)) sections.append(s);
        const auto n = sections.size();
        // An empty job list yields the default flow, whatever the mode. Returning here also keeps
        // the divisions by job counts below from dividing by zero.
        if (n == 0) return flow;
        auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };

        if (std::holds_alternative<Idle>(mode)) {
            for (const auto& s : sections) flow.nodes.append({s, FlowNodeState::queued, 0, 0});
            return flow;
        }
        if (const auto* routing = std::get_if<Routing>(&mode)) {
            // The finite check must come first, since std::clamp passes NaN through. Infinite
            // progress also becomes 0, not 1.
            const double p = std::isfinite(routing->progress) ? clamp01(routing->progress) : 0;
            const double reach = double(n) * p;
            for (qsizetype i = 0; i < n; ++i) {
                // Energy fills the sections one after another. With four sections at progress 0.6
                // the reach is 2.4, so the levels are 1, 1, 0.4 and 0: two routed, one routing,
                // one queued.
                double a = reach - double(i);
                a = std::isfinite(a) ? clamp01(a) : 0;
                const auto state = a >= 1 ? FlowNodeState::routed : a > 0 ? FlowNodeState::routing : FlowNodeState::queued;
                flow.nodes.append({sections[i], state, a, 0});
            }
            flow.routed = p;
            flow.isFlowing = true;
            return flow;
        }
        // Returns how many jobs belong to the section and writes the finished ones to `done`. The
        // total is at least 1 for any section in the chain, because each came from a job.
        auto membersOf = [&](const Section& s, qsizetype& done) {
            qsizetype all = 0;
            done = 0;
            for (const auto& job : jobs) {
                if (!(sectionOf(job) == s)) continue;
                ++all;
                if (finished.contains(job)) ++done;
            }
            return all;
        };
        if (std::holds_alternative<Measuring>(mode)) {
            std::optional<Section> current;
            qsizetype doneJobs = 0;
            // The current section is inferred as that of the first unfinished job in list order,
            // so `jobs` should be in the order they run. When all are finished there is no current
            // section and every node becomes measured.
            for (const auto& job : jobs) {
                if (finished.contains(job)) ++doneJobs;
                else if (!current) current = sectionOf(job);
            }
            for (const auto& s : sections) {
                qsizetype k = 0;
                const qsizetype m = membersOf(s, k);
                // The current section is tested first, so it stays measuring when some of its jobs
                // are done; with 3 of 4 finished it fills to 0.75.
                const auto state = current && *current == s ? FlowNodeState::measuring
                                   : k == m                 ? FlowNodeState::measured
                                   : k > 0                  ? FlowNodeState::routed
                                                            : FlowNodeState::queued;
                flow.nodes.append({s, state, 1, double(k) / double(m)});
            }
            // Counted over jobs, not averaged over sections, so a section with more jobs weighs
            // more.
            flow.routed = double(doneJobs) / double(jobs.size());
            flow.isFlowing = true;
            return flow;
        }
        // Settled: a section with results fills by its score.
        for (const auto& s : sections) {
            // Only the finished count matters here; a section with none stays queued and empty.
            qsizetype k = 0;
            membersOf(s, k);
            if (k == 0) {
                flow.nodes.append({s, FlowNodeState::queued, 0, 0});
                continue;
            }
            // A missing score counts as 0, and so does a scale that is not positive. At a scale of
            // 2000, a score of 1500 fills 0.75 and 2600 is held at 1.
            const double q = scale > 0 ? scores.value(s, 0) / scale : 0;
            flow.nodes.append({s, FlowNodeState::measured, 1, std::isfinite(q) ? clamp01(q) : 0});
        }
        // The flowing flag keeps its default of false, so a settled chain is full but still.
        flow.routed = 1;
        return flow;
    }
};

using CategoryFlow = JobFlow<benchmark::BenchmarkCategory>;

// The benchmark page's flow: kinds as jobs, their categories as sections, 2000 filling a node.
CategoryFlow categoryFlow(const QList<benchmark::BenchmarkKind>& kinds, const CategoryFlow::Mode& mode,
                          const QSet<benchmark::BenchmarkKind>& finished,
                          const QHash<benchmark::BenchmarkCategory, double>& scores);

// The chain's spoken value: "Measuring Storage", or "3 of 4 sections armed" (armed above 0.99).
QString chainSummary(const CategoryFlow& flow);

// A flow's nodes as rows keyed by their section, so a view's chips survive a new flow and animate.
class JobFlowModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double routed READ routed NOTIFY flowChanged)
    Q_PROPERTY(bool isFlowing READ isFlowing NOTIFY flowChanged)
    Q_PROPERTY(int measuringIndex READ measuringIndex NOTIFY flowChanged)
    Q_PROPERTY(QString chainSummary READ chainSummary NOTIFY flowChanged)
    Q_PROPERTY(int nodeCount READ nodeCount NOTIFY flowChanged)
public:
    explicit JobFlowModel(QObject* parent = nullptr);

    // Replaces the rows and emits flowChanged, unless the flow is equal and the row count already
    // matches.
    void setFlow(const CategoryFlow& flow);
    const CategoryFlow& flow() const { return flow_; }
    double routed() const { return flow_.routed; }
    bool isFlowing() const { return flow_.isFlowing; }
    // -1 when no node is measuring.
    int measuringIndex() const { return int(flow_.measuringIndex().value_or(-1)); }
    // The namespace is needed because this member hides the free function of the same name.
    QString chainSummary() const { return benchmark_views::chainSummary(flow_); }
    int nodeCount() const { return int(flow_.nodes.size()); }

signals:
    // Shared by all the properties, so bindings to any of them are evaluated again on each new
    // flow.
    void flowChanged();

private:
    CategoryFlow flow_;
};

} // namespace kestrova::benchmark_views
