// Cost of one pass of the Disk I/O table over 500 processes, shown in a list view: the keyed update the
// section uses (rows moved and changed in place) against a reset of the same rows. The last line printed, "ratio <keyed/reset>", is
// below 1 when the keyed update is the cheaper one.
#include "core/DiskIOProcess.h"
#include "disks/DiskIOPageModel.h"
#include "ui/KeyedListModel.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kestrova;

namespace {

constexpr int kProcesses = 500;

// The same rows, replaced with a reset every pass.
class ResetListModel : public QAbstractListModel {
public:
    void setValues(const QVariantList& values) {
        beginResetModel();
        values_ = values;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(values_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::UserRole + 1 ? values_.value(index.row()) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "modelData"}}; }

private:
    QVariantList values_;
};

// Pass n as the monitor publishes it on a busy desktop: 25 processes doing input/output now, whose
// rates change every pass and reorder them at the top; the rest idle at zero rates, ordered by their
// lifetime bytes, one of which moves up a little every pass; every tenth pass one process exits and a
// new one starts.
QVariantList pass(int n) {
    std::vector<core::DiskIOProcess> list;
    list.reserve(kProcesses);
    const int churn = n / 10;
    for (int i = 0; i < kProcesses; ++i) {
        core::DiskIOProcess p;
        p.id = 1000 + i + (i == 300 ? churn * 1000 : 0);
        p.name = QStringLiteral("process-%1").arg(i);
        p.totalRead = quint64(kProcesses - i) * 40'960;
        p.totalWritten = quint64(kProcesses - i) * 8192;
        if (i < 25) {
            p.readRate = double((i * 37 + n * 11) % 97) * 10'000;
            p.writeRate = double((i * 13 + n * 7) % 89) * 10'000;
            p.totalRead += quint64(n) * quint64(p.readRate);
        }
        if (i == 100 + n % 300) p.totalRead += quint64(n) * 200'000;
        list.push_back(p);
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        const double ra = a.readRate + a.writeRate, rb = b.readRate + b.writeRate;
        if (ra != rb) return ra > rb;
        return a.totalRead + a.totalWritten > b.totalRead + b.totalWritten;
    });
    QVariantList rows;
    rows.reserve(kProcesses);
    for (const auto& p : list) rows.append(disks::DiskIOPageModel::rowOf(p, false));
    return rows;
}

// A delegate of the table's shape: a row with an icon square, the name and identifier, four number
// cells, and a mouse area.
const char* kView = R"(
import QtQuick
ListView {
    width: 800; height: 720
    model: rows
    delegate: Rectangle {
        id: row
        required property var modelData
        required property int index
        width: ListView.view.width
        height: 24
        color: row.modelData.selected ? "lightblue" : (row.index % 2 ? "#f4f4f4" : "transparent")
        Row {
            anchors.fill: parent
            spacing: 8
            Row {
                width: 300
                spacing: 6
                Rectangle { width: 16; height: 16; color: "gray" }
                Text { text: row.modelData.name; elide: Text.ElideRight; textFormat: Text.PlainText }
                Text { text: row.modelData.pidText; textFormat: Text.PlainText }
            }
            Text { width: 96; horizontalAlignment: Text.AlignRight; text: row.modelData.readText; textFormat: Text.PlainText }
            Text { width: 96; horizontalAlignment: Text.AlignRight; text: row.modelData.writeText; textFormat: Text.PlainText }
            Text { width: 100; horizontalAlignment: Text.AlignRight; text: row.modelData.totalReadText; textFormat: Text.PlainText }
            Text { width: 108; horizontalAlignment: Text.AlignRight; text: row.modelData.totalWrittenText; textFormat: Text.PlainText }
        }
        MouseArea { anchors.fill: parent }
    }
}
)";

struct Shown {
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    QQuickItem* view = nullptr;
    explicit Shown(QObject* model) {
        window->resize(800, 720);
        engine->rootContext()->setContextProperty(QStringLiteral("rows"), model);
        QQmlComponent component(engine.get());
        component.setData(kView, QUrl());
        view = qobject_cast<QQuickItem*>(component.create());
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        view->setParentItem(window->contentItem());
        window->show();
        view->ensurePolished();
    }
    ~Shown() {
        delete view;
    }
};

template <class Apply> std::vector<double> timePasses(Shown& shown, Apply&& apply, int passes) {
    std::vector<double> t;
    for (int n = 0; n < passes; ++n) {
        const QVariantList rows = pass(n);
        const auto a = std::chrono::steady_clock::now();
        apply(rows);
        shown.view->ensurePolished(); // the view lays out and makes its delegates as a frame would
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
        QCoreApplication::processEvents();
    }
    std::sort(t.begin(), t.end());
    return t;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);

    ui::KeyedListModel keyed;
    keyed.setKey(QStringLiteral("pid"));
    ResetListModel reset;
    Shown keyedView(&keyed), resetView(&reset);
    constexpr int passes = 61;
    const auto k = timePasses(keyedView, [&](const QVariantList& rows) { keyed.setValues(rows); }, passes);
    const auto r = timePasses(resetView, [&](const QVariantList& rows) { reset.setValues(rows); }, passes);
    std::printf("%d processes a pass, %d passes\n", kProcesses, passes);
    std::printf("keyed %.1f us, reset %.1f us (medians)\n", k[passes / 2], r[passes / 2]);
    std::printf("ratio %.3f\n", r[passes / 2] > 0 ? k[passes / 2] / r[passes / 2] : 0.0);
    return 0;
}
