/*
 * Checks how a list of jobs becomes a chain of section nodes, and how a list model shows that
 * chain. A flow is built from the jobs, a function giving each job's section, a mode, the finished
 * jobs and the scores; the mode decides which of these count. Most cases use short string jobs so
 * the sums can be followed by hand. The model case then feeds in successive flows and checks that
 * rows are updated in place and not rebuilt.
 */
#include "benchmark_views/JobFlow.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

using namespace kestrova::benchmark_views;
using C = kestrova::benchmark::BenchmarkCategory;
using K = kestrova::benchmark::BenchmarkKind;
using S = FlowNodeState;
using Flow = CategoryFlow;

namespace {

// Jobs named by letter and number: a1, b1, a2 … with the letter as section (a cpu, b memory, c disk).
QList<QString> jobs(std::initializer_list<const char*> names) {
    QList<QString> out;
    for (const auto* n : names) out.append(QString::fromLatin1(n));
    return out;
}

// Every name that starts with neither a nor b lands in disk, so a fourth section needs a mapping
// of its own.
C sectionOf(const QString& job) {
    return job.startsWith(u'a') ? C::cpu : job.startsWith(u'b') ? C::memory : C::disk;
}

// The default scale of 2000 is the score that fills a node completely.
Flow build(const QList<QString>& js, Flow::Mode mode, QSet<QString> finished = {}, QHash<C, double> scores = {},
           double scale = 2000) {
    return Flow::build<QString>(js, sectionOf, mode, finished, scores, scale);
}

// The expected values of one node, in the order the brace lists below use: state, armed, fill.
struct NodeView {
    S state;
    double armed, fill;
};

// Returns void because ASSERT_EQ needs it. The size check comes first, so the loop cannot index
// past the nodes.
void expectNodes(const Flow& flow, std::initializer_list<NodeView> want) {
    ASSERT_EQ(flow.nodes.size(), qsizetype(want.size()));
    qsizetype i = 0;
    for (const auto& w : want) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flow.nodes[i].state, w.state);
        EXPECT_DOUBLE_EQ(flow.nodes[i].armed, w.armed);
        EXPECT_DOUBLE_EQ(flow.nodes[i].fill, w.fill);
        ++i;
    }
}

} // namespace

TEST(JobFlow, NoJobsGiveAnEmptyFlowInEveryMode) {
    for (const Flow::Mode mode : {Flow::Mode{Flow::Routing{0.5}}, Flow::Mode{Flow::Idle{}}, Flow::Mode{Flow::Measuring{}},
                                  Flow::Mode{Flow::Settled{}}}) {
        // The finished set names a job that is not in the list, which must not create a node. Even
        // the routing and measuring modes, which otherwise flow, are still here.
        const auto flow = build({}, mode, {"a1"});
        EXPECT_TRUE(flow.nodes.isEmpty());
        EXPECT_EQ(flow.routed, 0);
        EXPECT_FALSE(flow.isFlowing);
    }
}

// a2 joins the section a1 opened, so three jobs give two nodes.
TEST(JobFlow, SectionsInOrderOfFirstAppearance) {
    const auto flow = build(jobs({"a1", "b1", "a2"}), Flow::Idle{});
    ASSERT_EQ(flow.nodes.size(), 2);
    EXPECT_EQ(flow.nodes[0].section, C::cpu);
    EXPECT_EQ(flow.nodes[1].section, C::memory);
    expectNodes(flow, {{S::queued, 0, 0}, {S::queued, 0, 0}});
    EXPECT_FALSE(flow.isFlowing);
}

// Values outside 0 to 1 are clamped, but anything not finite counts as 0, so positive infinity
// gives an empty chain where 1.7 gives a full one. The mode keeps flowing in either case.
TEST(JobFlow, RoutingClampsItsProgress) {
    const double inf = std::numeric_limits<double>::infinity();
    const auto three = jobs({"a1", "b1", "c1"});
    struct Case {
        double progress, routed;
        S state;
        double armed;
    };
    const Case cases[] = {{-0.5, 0, S::queued, 0}, {0, 0, S::queued, 0},  {std::nan(""), 0, S::queued, 0},
                          {inf, 0, S::queued, 0},  {-inf, 0, S::queued, 0}, {1, 1, S::routed, 1},
                          {1.7, 1, S::routed, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const auto flow = build(three, Flow::Routing{c.progress});
        expectNodes(flow, {{c.state, c.armed, 0}, {c.state, c.armed, 0}, {c.state, c.armed, 0}});
        EXPECT_EQ(flow.routed, c.routed);
        EXPECT_TRUE(flow.isFlowing);
    }
    // Progress is spread over the sections in order: 0.5 * 3 = 1.5 arms the first fully, the
    // second by half and the third not at all.
    expectNodes(build(three, Flow::Routing{0.5}), {{S::routed, 1, 0}, {S::routing, 0.5, 0}, {S::queued, 0, 0}});
    // 0.6 * 4 = 2.4, so two sections are armed and the third stands at 0.4. That remainder is not
    // exact in floating point, hence the tolerance.
    const auto four = Flow::build<QString>(jobs({"a", "b", "c", "d"}),
                                           [](const QString& j) { return j == "a" ? C::cpu : j == "b" ? C::memory : j == "c" ? C::disk : C::gpu; },
                                           Flow::Routing{0.6}, {}, {}, 2000);
    EXPECT_DOUBLE_EQ(four.routed, 0.6);
    EXPECT_EQ(four.nodes[2].state, S::routing);
    EXPECT_NEAR(four.nodes[2].armed, 0.4, 1e-12);
    EXPECT_EQ(four.nodes[3].state, S::queued);
}

// Every node is fully armed in this mode, and fill is the finished share of the section's own
// jobs.
TEST(JobFlow, MeasuringFollowsTheFirstUnfinishedJob) {
    const auto js = jobs({"a1", "b1", "a2"});
    auto flow = build(js, Flow::Measuring{});
    expectNodes(flow, {{S::measuring, 1, 0}, {S::queued, 1, 0}});
    EXPECT_EQ(flow.routed, 0);
    EXPECT_TRUE(flow.isFlowing);
    EXPECT_EQ(flow.measuringIndex(), 0);

    flow = build(js, Flow::Measuring{}, {"a1", "zz"}); // a finished job that is no job changes nothing
    // One of the two cpu jobs is done, so that node is half full, but b1 comes before a2 and
    // memory is the one measuring. Cpu is routed, not measured, until a2 is done too.
    expectNodes(flow, {{S::routed, 1, 0.5}, {S::measuring, 1, 0}});
    EXPECT_DOUBLE_EQ(flow.routed, 1.0 / 3);

    flow = build(js, Flow::Measuring{}, {"a1", "b1", "a2"});
    expectNodes(flow, {{S::measured, 1, 1}, {S::measured, 1, 1}});
    EXPECT_EQ(flow.routed, 1);
    // With no job left there is no measuring node, so the index has no value.
    EXPECT_FALSE(flow.measuringIndex());
}

TEST(JobFlow, SettledFillsByScore) {
    const auto js = jobs({"a1", "b1", "c1"});
    // One case for each node: 2500 / 2000 is capped at 1, memory is finished but has no score and
    // stays empty, and disk has a score but is not finished, so it stays queued.
    auto flow = build(js, Flow::Settled{}, {"a1", "b1"}, {{C::cpu, 2500}, {C::disk, 1000}});
    expectNodes(flow, {{S::measured, 1, 1}, {S::measured, 1, 0}, {S::queued, 0, 0}});
    EXPECT_EQ(flow.routed, 1);
    EXPECT_FALSE(flow.isFlowing);
    EXPECT_DOUBLE_EQ(build(js, Flow::Settled{}, {"a1"}, {{C::cpu, 1000}}).nodes[0].fill, 0.5);
    // A scale of 0 gives empty nodes instead of a division by zero.
    expectNodes(build(js, Flow::Settled{}, {"a1", "b1", "c1"}, {{C::cpu, 1000}}, 0),
                {{S::measured, 1, 0}, {S::measured, 1, 0}, {S::measured, 1, 0}});
    // A score that is not a number must not reach the fill, where it would also make the flow
    // unequal to itself.
    EXPECT_DOUBLE_EQ(build(js, Flow::Settled{}, {"a1"}, {{C::cpu, std::nan("")}}).nodes[0].fill, 0);
}

TEST(JobFlow, EqualityAndRebuilds) {
    const auto js = jobs({"a1", "b1"});
    const auto one = build(js, Flow::Settled{}, {"a1", "b1"}, {{C::cpu, 1000}});
    EXPECT_EQ(one, build(js, Flow::Settled{}, {"a1", "b1"}, {{C::cpu, 1000}}));
    // The two flows differ only in the cpu fill, 0.5 against 0.6, and that is enough to make them
    // unequal.
    EXPECT_NE(one, build(js, Flow::Settled{}, {"a1", "b1"}, {{C::cpu, 1200}}));
}

TEST(JobFlowModel, RowsKeepTheirIdentityAsTheFlowMoves) {
    JobFlowModel model;
    const QList<K> kinds{K::cpuIntegerSingle, K::memoryBandwidth, K::diskRandomRead};
    model.setFlow(categoryFlow(kinds, Flow::Routing{0.2}, {}, {}));
    ASSERT_EQ(model.rowCount(), 3);
    // The spies are attached after the first setFlow(), so the rows it inserted are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setFlow(categoryFlow(kinds, Flow::Measuring{}, {K::cpuIntegerSingle}, {}));
    // The sections are the same as before, so the rows must survive. A reset or a remove and
    // insert would make a view drop its delegates and any animation under way.
    EXPECT_EQ(resets.count() + removed.count() + inserted.count(), 0);
    EXPECT_GE(changed.count(), 1);
    const auto first = model.get(0).toMap();
    EXPECT_EQ(first.value("key"), "cpu");
    EXPECT_EQ(first.value("state"), "measured");
    EXPECT_EQ(model.get(1).toMap().value("state"), "measuring");
    EXPECT_EQ(model.measuringIndex(), 1);
    // A scope with fewer sections drops only the rows that went.
    model.setFlow(categoryFlow({K::cpuIntegerSingle, K::diskRandomRead}, Flow::Idle{}, {}, {}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    // The middle row, memory, is gone and disk has moved up from row 2 to row 1.
    EXPECT_EQ(model.get(1).toMap().value("title"), "Storage");
}
