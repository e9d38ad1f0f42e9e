// Cost of publishing a busy sample into the Connections list: 5,000 sockets whose rates change, matched
// by key into the keyed list model the pane shows (rows changed in place), against a full model reset
// with a list view's row count of delegates to rebuild stood in for by reading every row once. The last
// line printed, "ratio <keyed/reset>", aims below 1.
#include "network/NetworkTexts.h"
#include "ui/KeyedListModel.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kestrova;

namespace {

constexpr int connectionCount = 5000;

QVariantList rowsAt(int pass) {
    QVariantList rows;
    rows.reserve(connectionCount);
    for (int i = 0; i < connectionCount; ++i) {
        network::NetworkConnection c;
        c.id = QStringLiteral("%1|tcp4 10.0.0.2:%2<->10.0.0.9:443#%3").arg(1000 + i / 10).arg(20000 + i).arg(i);
        c.pid = 1000 + i / 10;
        c.processName = QStringLiteral("proc%1").arg(i / 10);
        c.proto = network::ConnectionProtocol::tcp;
        c.local = {QStringLiteral("10.0.0.2"), 20000 + i};
        c.remote = {QStringLiteral("10.0.0.9"), 443};
        c.state = network::TCPState::established;
        c.bytesIn = static_cast<quint64>(i) * 100 + static_cast<quint64>(pass);
        c.rateIn = (i % 7 == 0) ? pass * 10.0 : 0; // a seventh of the sockets moved
        rows.append(network::view::connectionRow(c));
    }
    return rows;
}

// The same list handed over by resetting the model, the way a plain list model republishes.
class ResetModel : public QAbstractListModel {
public:
    void setValues(const QVariantList& v) {
        beginResetModel();
        values_ = v;
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(values_.size()); }
    QVariant data(const QModelIndex& index, int) const override { return values_.value(index.row()); }

private:
    QVariantList values_;
};

// After a reset a view builds every visible delegate again; after keyed changes only changed rows are read.
qsizetype readAll(const QAbstractItemModel& m) {
    qsizetype n = 0;
    for (int r = 0; r < m.rowCount(); ++r) n += m.data(m.index(r, 0), Qt::UserRole + 1).isValid();
    return n;
}

struct Fixture {
    QVariantList a = rowsAt(1), b = rowsAt(2);
};
Fixture& fixture() {
    static Fixture f;
    return f;
}

double keyedOnce(ui::KeyedListModel& model, int pass) {
    const auto t = std::chrono::steady_clock::now();
    model.setValues(pass % 2 ? fixture().a : fixture().b);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

double resetOnce(ResetModel& model, int pass) {
    const auto t = std::chrono::steady_clock::now();
    model.setValues(pass % 2 ? fixture().a : fixture().b);
    benchmark::DoNotOptimize(readAll(model));
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

void BM_KeyedUpdate(benchmark::State& state) {
    ui::KeyedListModel model;
    model.setKey(QStringLiteral("key"));
    model.setValues(fixture().a);
    int pass = 0;
    for (auto _ : state) keyedOnce(model, ++pass);
    state.SetItemsProcessed(state.iterations() * connectionCount);
}

void BM_FullReset(benchmark::State& state) {
    ResetModel model;
    int pass = 0;
    for (auto _ : state) resetOnce(model, ++pass);
    state.SetItemsProcessed(state.iterations() * connectionCount);
}

BENCHMARK(BM_KeyedUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullReset)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    ui::KeyedListModel keyed;
    keyed.setKey(QStringLiteral("key"));
    keyed.setValues(fixture().a);
    ResetModel reset;
    std::vector<double> k, r;
    for (int i = 0; i < 21; ++i) {
        k.push_back(keyedOnce(keyed, i));
        r.push_back(resetOnce(reset, i));
    }
    std::sort(k.begin(), k.end());
    std::sort(r.begin(), r.end());
    std::printf("keyed %.2f ms, reset %.2f ms (medians of 21, %d connections)\n", k[10] / 1000.0, r[10] / 1000.0,
                connectionCount);
    std::printf("ratio %.3f\n", r[10] > 0 ? k[10] / r[10] : 0.0);
    return 0;
}
