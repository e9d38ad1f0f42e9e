// The Disk I/O and Drives sections: their page models over the real monitors fed by stand-in ports, and
// the views drawn offscreen over them.
#include "QtPrinters.h"
#include "disks/DiskIOMonitor.h"
#include "disks/DiskIOPageModel.h"
#include "disks/DriveMonitor.h"
#include "disks/DrivesPageModel.h"
#include "platform/Port.h"
#include "platform/fake/FakeBlockStorage.h"
#include "platform/fake/FakeProcessIO.h"
#include "ui/KitSetup.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Static QML plugins have to be imported by name; otherwise the linker may leave them out and the
// views would not find their modules.
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_DisksPlugin)

using namespace kestrova;
using core::DiskIOProcess;
using disks::DiskIOMonitor;
using disks::DiskIOPageModel;
using disks::Drive;
using disks::DriveMonitor;
using disks::DrivesPageModel;
using disks::DriveTransfer;
using disks::DriveVolume;
using platform::BlockDisk;
using platform::ProcessIOReading;
using platform::ProcessIOStatus;
using platform::fake::FakeBlockStorage;
using platform::fake::FakeProcessIO;

namespace {

// Runs a nested event loop for the whole time given, so queued signals, timers and drawing get
// their turn. It waits for no condition: a caller that needs a certain signal uses a spy instead.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// members.
QList<qint32> pidsOf(const QList<DiskIOProcess>& list) {
    QList<qint32> out;
    for (const auto& p : list) out << p.id;
    return out;
}

// Reads the pids back through the model's own row maps, in row order, so the tests see what a view
// would be given.
QList<qint32> rowPids(ui::KeyedListModel& rows) {
    QList<qint32> out;
    for (int i = 0; i < rows.count(); ++i) out << rows.get(i).toMap().value("pid").toInt();
    return out;
}

// The name is decoded as UTF-8, which the search for an accented name depends on.
DiskIOProcess process(qint32 id, const char* name) {
    DiskIOProcess p;
    p.id = id;
    p.name = QString::fromUtf8(name);
    p.totalRead = 1;
    return p;
}

// Processor time, policy and nice stay zero, so readings differ in their bytes alone.
ProcessIOReading io(quint64 read, quint64 written) { return {ProcessIOStatus::ok, {read, written, 0, 0, 0}}; }

// Stands in for a window of the program: the kit's views read its density.
class PageWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(int density READ density CONSTANT)
public:
    int density() const { return 1; }
};

// A loaded view together with the warnings gathered since its engine was set up. Check that the
// window is Ready before calling all(): a failed load has no root object for the search to start
// from.
struct Rendered {
    std::unique_ptr<PageWindow> window;
    QStringList warnings;
    QQuickItem* root() const { return window->rootObject(); }
    // Items by name through the visual tree, where views put their delegates.
    QList<QQuickItem*> all(const char* name) const {
        QList<QQuickItem*> found;
        collect(root(), name, found);
        return found;
    }
    // Walks depth first, parents before children, and goes on below a match. Hidden items are
    // returned too, so callers that care about what is on screen test isVisible() themselves.
    static void collect(QQuickItem* item, const char* name, QList<QQuickItem*>& found) {
        if (item->objectName() == QLatin1String(name)) found << item;
        for (QQuickItem* child : item->childItems()) collect(child, name, found);
    }
};

// Loads a view from the module's resources and gives it time to draw. The order matters: the kit,
// the warning handler and the initial properties must be in place before setSource, which creates
// the root object and evaluates its first bindings.
std::unique_ptr<Rendered> render(const QString& file, const QVariantMap& properties) {
    auto r = std::make_unique<Rendered>();
    r->window = std::make_unique<PageWindow>();
    ui::installKit(*r->window->engine());
    // The handler keeps a pointer to the warnings list. Rendered lives on the heap, so that
    // address stays the same when the unique_ptr is returned to the test.
    QObject::connect(r->window->engine(), &QQmlEngine::warnings, [w = &r->warnings](const QList<QQmlError>& list) {
        for (const auto& e : list) w->append(e.toString());
    });
    r->window->setInitialProperties(properties);
    r->window->setResizeMode(QQuickView::SizeRootObjectToView);
    r->window->resize(1000, 900);
    r->window->setSource(QUrl(QStringLiteral("qrc:/Kestrova/Disks/") + file));
    // Load errors join the same list, so a test that finds the window not Ready can print the
    // reason.
    for (const auto& e : r->window->errors()) r->warnings.append(e.toString());
    if (r->window->status() == QQuickView::Ready) r->window->show();
    settle(300);
    return r;
}

// The drive layout of a desktop: an NVMe system disk, a USB stick and an attached disk image.
class DrivesFixture : public ::testing::Test {
protected:
    // storage is declared before port and so is initialised first, which lets the port take it
    // here. Both exist before a test body builds its monitor.
    DrivesFixture() : storage(std::make_shared<FakeBlockStorage>()), port(storage) {
        // Three disks but two drives: loop3 is the one the page leaves out and counts as a disk
        // image in its footnote.
        storage->diskList = {
            {"nvme0n1", "", "Samsung SSD 980", "PCI-Express", "Internal", "Solid State", false, false, 1'000'000'000'000},
            {"sdb", "SanDisk", "Cruzer", "USB", "External", std::nullopt, true, true, 32'000'000'000},
            {"loop3", "", "", "Virtual Interface", std::nullopt, std::nullopt, false, false, 1'048'576}};
        storage->counterMap = {{"nvme0n1", {}}, {"sdb", {}}, {"loop3", {}}};
        // The stick's volume comes first, so volumeList[0] is the one a test renames. Its label
        // looks like markup, to show that the view draws it literally.
        storage->volumeList = {{"/dev/sdb1", "/media/me/x", "sdb", "<b>x</b>", 32'000, 1'000, {}},
                               {"/dev/nvme0n1p2", "/", "nvme0n1", "", 900'000, 400'000, {}},
                               {"/dev/nvme0n1p1", "/boot/efi", "nvme0n1", "EFI", 500, 200, {}}};
        // The same three device paths as in the volume list; a test that empties one empties the
        // other as well.
        storage->deviceSet = {"/dev/sdb1", "/dev/nvme0n1p2", "/dev/nvme0n1p1"};
        storage->name = "Debian GNU/Linux";
    }
    // The spy is set up before the refresh so that the signal cannot slip past it. A failed ASSERT
    // leaves this helper alone: the calling test is marked as failed but runs on.
    void sample(DriveMonitor& m) {
        QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
        m.refresh();
        ASSERT_TRUE(applied.wait(5000));
    }
    std::shared_ptr<FakeBlockStorage> storage;
    platform::ScopedPort<platform::BlockStorage> port;
};

} // namespace

TEST(DiskIOPage, SearchMatchesNamesCaseInsensitivelyAndPidsAsTypedInTheMonitorsOrder) {
    // The list is sorted neither by pid nor by name, so results in this same order show that the
    // filter picks rows without sorting them.
    const QList<DiskIOProcess> all = {process(312, "bash"), process(12, "Finder"), process(5, "app12"),
                                      process(100, "ABC"),  process(4, "Écran"),  process(7, "a 12")};
    struct Case {
        const char* search;
        QList<qint32> expected;
    } cases[] = {
        {"", {312, 12, 5, 100, 4, 7}},
        {"12", {312, 12, 5, 7}}, // names and identifiers, still busiest first
        {"0", {100}},            // plain containment of the digits
        {"abc", {100}},
        {"écran", {4}},
        {" 12", {7}}, // not trimmed
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(pidsOf(DiskIOPageModel::visibleProcesses(all, QString::fromUtf8(c.search))), c.expected);
    }
}

// Follows one page through two passes, two search changes, clicks and keyboard steps. The
// selection belongs to pids and not to row positions, so it outlasts both filtering and
// reordering.
TEST(DiskIOPage, RowsFollowTheMonitorInPlaceAndKeepAHiddenSelection) {
    auto fake = std::make_shared<FakeProcessIO>();
    fake->pids = {10, 20, 30};
    fake->readings = {{10, io(100, 0)}, {20, io(0, 5000)}, {30, io(0, 0)}};
    platform::ScopedPort<platform::ProcessIO> port(fake);
    DiskIOMonitor monitor;
    // Made-up names keep the test independent of the processes that really run under these pids.
    monitor.identityLookup = [](qint32 pid) { return DiskIOMonitor::Identity{QStringLiteral("p%1").arg(pid), {}}; };
    DiskIOPageModel page;
    page.setMonitor(&monitor);
    // Counts from before the first pass, so the zero expected further down covers the first fill
    // and both search changes as well as the move.
    QSignalSpy resets(page.rows(), &QAbstractItemModel::modelReset);

    QSignalSpy passed(&monitor, &DiskIOMonitor::passFinished);
    monitor.refresh();
    ASSERT_TRUE(passed.wait(5000));
    // Lifetime traffic only: busiest first by lifetime bytes; the idle process is not listed.
    EXPECT_EQ(rowPids(*page.rows()), (QList<qint32>{20, 10}));
    // A single reading spans no time and gives a zero rate, yet the pass already adds one point to
    // the history.
    EXPECT_EQ(page.readRateText(), "0 bytes/s");
    EXPECT_EQ(page.readHistory().size(), 1);

    page.click(20, Qt::NoModifier);
    page.setSearchText("10");
    EXPECT_EQ(rowPids(*page.rows()), (QList<qint32>{10}));
    EXPECT_EQ(page.selection(), (QList<qint32>{20}));
    // 20 is hidden by the search at this moment, and the Control click still adds to it instead of
    // replacing it. The result starts with 10 although 20 was clicked first, so it is not in click
    // order.
    page.click(10, Qt::ControlModifier);
    EXPECT_EQ(page.selection(), (QList<qint32>{10, 20}));
    page.setSearchText("");
    // Row 0 is pid 20 again, with 5000 lifetime bytes against 100, and it comes back still marked
    // as selected.
    EXPECT_TRUE(page.rows()->get(0).toMap().value("selected").toBool());

    // The reader turns busy: it moves to the top by a move, not a reset. (Rates need time between the
    // passes: two in the same millisecond give none.)
    fake->readings[10] = io(100 + 10'000'000, 0);
    QTest::qWait(5);
    monitor.refresh();
    ASSERT_TRUE(passed.wait(5000));
    EXPECT_EQ(rowPids(*page.rows()), (QList<qint32>{10, 20}));
    EXPECT_EQ(resets.count(), 0);
    const QVariantMap top = page.rows()->get(0).toMap();
    EXPECT_EQ(top.value("pidText"), "(10)");
    // The exact rate depends on the real time between the passes, so the test asks only that it is
    // no longer zero.
    EXPECT_NE(top.value("readText"), "0 bytes/s");
    EXPECT_EQ(page.readHistory().size(), 2);

    // Shift selects the shown rows between the last click and this one.
    page.click(20, Qt::NoModifier);
    // The range also runs upwards: the plain click set its start at row 1, and this one ends it at
    // row 0.
    page.click(10, Qt::ShiftModifier);
    EXPECT_EQ(page.selection(), (QList<qint32>{10, 20}));

    // The keyboard: Up and Down move a single selection and stop at the ends; Shift grows the range
    // from the last clicked row, and shrinks it again.
    page.click(10, Qt::NoModifier);
    // step returns the row it ends on. With 10 in row 0 and 20 in row 1, the first step gives 1
    // and the second stays at 1.
    EXPECT_EQ(page.step(1, Qt::NoModifier), 1);
    EXPECT_EQ(page.selection(), (QList<qint32>{20}));
    EXPECT_EQ(page.step(1, Qt::NoModifier), 1);
    EXPECT_EQ(page.selection(), (QList<qint32>{20}));
    // The plain steps moved the start of the range to 20. Were it still at the clicked 10, this
    // step up to row 0 would select 10 alone; instead it selects both, and the next step down
    // shrinks the range to 20.
    EXPECT_EQ(page.step(-1, Qt::ShiftModifier), 0);
    EXPECT_EQ(page.selection(), (QList<qint32>{10, 20}));
    EXPECT_EQ(page.step(1, Qt::ShiftModifier), 1);
    EXPECT_EQ(page.selection(), (QList<qint32>{20}));
}

// The first pass is finished before the view exists, so the view starts with exactly one sample
// and has to show its placeholder.
TEST(DiskIOPage, TheViewShowsThePlaceholderUntilTheSecondPassAndNamesAsPlainText) {
    auto fake = std::make_shared<FakeProcessIO>();
    fake->pids = {42};
    fake->readings = {{42, io(4096, 4096)}};
    platform::ScopedPort<platform::ProcessIO> port(fake);
    DiskIOMonitor monitor;
    monitor.identityLookup = [](qint32) { return DiskIOMonitor::Identity{QStringLiteral("<b>x</b>"), {}}; };
    QSignalSpy passed(&monitor, &DiskIOMonitor::passFinished);
    monitor.refresh();
    ASSERT_TRUE(passed.wait(5000));

    auto r = render("DiskIOView.qml", {{"monitor", QVariant::fromValue(&monitor)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    // Looks among the direct children of the charts for the placeholder text and reports whether
    // the first match is visible. A missing text also gives false, so the check for true before
    // the second pass proves that the item exists.
    auto collecting = [&] {
        for (QQuickItem* chart : r->all("diskChart"))
            for (QQuickItem* item : chart->childItems())
                if (item->property("text").toString() == QStringLiteral("Collecting\u2026")) return item->isVisible();
        return false;
    };
    EXPECT_TRUE(collecting());
    const auto names = r->all("processName");
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.front()->property("text").toString(), "<b>x</b>");
    // The text property holds the raw string in either case, so the format has to be checked too:
    // a QML Text left at its default would detect the tags and render them.
    EXPECT_EQ(names.front()->property("textFormat").toInt(), int(Qt::PlainText));

    // The counters have not changed. What ends the placeholder is the second sample, not any
    // traffic.
    monitor.refresh();
    ASSERT_TRUE(passed.wait(5000));
    settle(50);
    EXPECT_FALSE(collecting());
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
}

TEST(DrivesPage, SummaryAndFootnoteTexts) {
    EXPECT_EQ(DrivesPageModel::acrossText(0), "Across 0 drives");
    EXPECT_EQ(DrivesPageModel::acrossText(1), "Across 1 drive");
    EXPECT_EQ(DrivesPageModel::acrossText(2), "Across 2 drives");
    // Without disk images the note is an empty string, not a sentence about zero images.
    EXPECT_EQ(DrivesPageModel::diskImageText(0), "");
    EXPECT_EQ(DrivesPageModel::diskImageText(1),
              "1 mounted disk image is not shown \u2014 these are files, not drives.");
    EXPECT_EQ(DrivesPageModel::diskImageText(2),
              "2 mounted disk images are not shown \u2014 these are files, not drives.");

    // A page model that has no monitor yet must still answer with usable texts. Its footnote has
    // one entry; with a disk image present, as in the fixture, it has two.
    DrivesPageModel empty;
    EXPECT_EQ(empty.drivesDetail(), "Across 0 drives");
    EXPECT_EQ(empty.transfersValue(), "Idle");
    EXPECT_EQ(empty.transfersDetail(), "Nothing above 8.4 MB/s");
    EXPECT_EQ(empty.transfersTint(), ui::Theme::instance().secondary());
    EXPECT_EQ(empty.footnote().size(), 1);
    EXPECT_TRUE(empty.isEmpty());
}

// Without used blocks the fraction is (total - free) / total. The fill is orange below 0.6, yellow
// from 0.6 and red from 0.85, judged on the exact value: one byte short of 60 % is still orange,
// though it passes as 0.6 within the tolerance below.
TEST(DrivesPage, VolumeFillColoursAtTheirThresholds) {
    const ui::Theme& t = ui::Theme::instance();
    struct Case {
        quint64 total, free;
        std::optional<quint64> used;
        double fraction;
        QColor colour;
    } cases[] = {
        {500'000'000'000, 200'000'000'001, std::nullopt, 0.6, t.orange()}, // a byte short of 60 %
        {500'000'000'000, 200'000'000'000, std::nullopt, 0.6, t.yellow()},
        {1000, 150, std::nullopt, 0.85, t.red()},
        {1000, 151, std::nullopt, 0.849, t.yellow()},
        {1000, 1000, std::nullopt, 0, t.orange()},
        {1000, 5000, std::nullopt, 0, t.orange()}, // more free than its size: an empty bar
        // With the used blocks known, df's share: used ÷ (used + free), a reserve for root in neither.
        {1000, 150, 600, 0.8, t.yellow()},
        {270'553'174'016, 57'891'401'728, 43'680'000'000, 43'680'000'000.0 / 101'571'401'728.0, t.orange()},
        {1000, 0, 1000, 1, t.red()},
    };
    // The row with 600 used shows why the formula matters: 600 / (600 + 150) is 0.8 and yellow,
    // while its size and free space alone would give 0.85 and red. Where free exceeds the total,
    // the fraction has to stop at 0, as the unsigned difference would wrap around.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        const QVariantMap v = DrivesPageModel::volumeOf({"Data", "/data", c.total, c.free, c.used});
        EXPECT_NEAR(v.value("fraction").toDouble(), c.fraction, 1e-9);
        EXPECT_EQ(v.value("fillColor").value<QColor>(), c.colour);
        EXPECT_TRUE(v.value("hasSpace").toBool());
        EXPECT_EQ(v.value("symbol"), "folder.fill");
    }
    // A size of zero leaves nothing to divide by, so the space text and its flag are both off. The
    // symbol follows the mount point, and the root gets its own.
    const QVariantMap zero = DrivesPageModel::volumeOf({"Root", "/", 0, 0, {}});
    EXPECT_FALSE(zero.value("hasSpace").toBool());
    EXPECT_EQ(zero.value("spaceText"), "");
    EXPECT_EQ(zero.value("symbol"), "house.fill");
}

// Builds cards from a Drive filled in by hand, without a monitor or page: first with a finished
// transfer and one system volume, then with an active transfer and no volumes.
TEST(DrivesPage, CardChipsTransferAndVolumeGroups) {
    Drive d;
    d.bsdName = "sdb";
    d.name = "Stick";
    d.isRemovable = true;
    d.capacityBytes = 32'000'000'000;
    d.rates.readBytesPerSecond = 1'000'000;
    d.rates.averageReadLatencyMillis = 5;
    d.volumes = {{"EFI", "/boot/efi", 500, 200, {}}};
    DriveTransfer last;
    last.bytesRead = last.bytesWritten = 1000;
    last.seconds = 0;
    d.lastTransfer = last;

    QVariantMap card = DrivesPageModel::cardOf(d);
    QStringList chips;
    for (const QVariant& c : card.value("chips").toList()) chips << c.toMap().value("text").toString();
    // The order of the chips is part of the check. The last one is built from fields this drive
    // leaves at their defaults.
    EXPECT_EQ(chips, (QStringList{"Ejectable", "32 GB", "External \u00B7 Unknown"}));
    EXPECT_EQ(card.value("symbol"), "externaldrive");
    const QVariantMap read = card.value("read").toMap(), write = card.value("write").toMap();
    EXPECT_EQ(read.value("latencyText"), "5.0 ms");
    EXPECT_EQ(read.value("latencyHelp"), "Average time the drive took per read operation in this sample.");
    EXPECT_EQ(write.value("latencyText"), ""); // a latency of 0 shows nothing
    EXPECT_EQ(write.value("latencyHelp"), "");
    QVariantMap transfer = card.value("transfer").toMap();
    EXPECT_EQ(transfer.value("title"), "Last transfer");
    // 1000 bytes each way is a tie, and it gets the downward arrow; the transfer further down,
    // which only reads, gets the upward one.
    EXPECT_EQ(transfer.value("symbol"), "arrow.down.to.line"); // equal counts
    EXPECT_EQ(transfer.value("averageText"), "0 bytes/s");     // no duration
    // The summary adds both directions, 1000 + 1000 bytes, and uses decimal units, hence 2 KB.
    EXPECT_EQ(transfer.value("summary"), "2 KB in 0s \u00B7 peak 0 bytes/s");
    EXPECT_EQ(transfer.value("tint").value<QColor>(), ui::Theme::instance().secondary());
    // Its only volume is a system mount: nothing primary, one folded away.
    EXPECT_TRUE(card.value("hasVolumes").toBool());
    EXPECT_TRUE(card.value("primaryVolumes").toList().isEmpty());
    EXPECT_EQ(card.value("systemVolumes").toList().size(), 1);
    EXPECT_EQ(card.value("systemLabel"), "System volumes (1) \u2014 system mounts sharing this drive's space");

    // An active transfer wins over the last one and brings the chip.
    DriveTransfer live;
    live.bytesRead = 3'000'000'000;
    live.seconds = 10;
    live.peakBytesPerSecond = 400'000'000;
    d.activeTransfer = live;
    d.volumes.clear();
    card = DrivesPageModel::cardOf(d);
    EXPECT_EQ(card.value("chips").toList().front().toMap().value("text"), "Transferring");
    transfer = card.value("transfer").toMap();
    EXPECT_EQ(transfer.value("title"), "Transfer in progress");
    EXPECT_EQ(transfer.value("symbol"), "arrow.up.from.line");
    // 3,000,000,000 bytes over 10 seconds. The average comes from these two and not from the peak
    // of 400 MB/s.
    EXPECT_EQ(transfer.value("averageText"), "300 MB/s");
    EXPECT_EQ(transfer.value("tint").value<QColor>(), ui::Theme::instance().green());
    EXPECT_FALSE(card.value("hasVolumes").toBool());
    EXPECT_EQ(card.value("systemLabel"), "");
}

// Two samples give the stick a rate, then a refresh of the volumes alone must change its label and
// leave the rate, the history and the row position as they were.
TEST_F(DrivesFixture, PageFollowsTheMonitorAndAVolumeRefreshKeepsRatesAndPosition) {
    DriveMonitor m;
    DrivesPageModel page;
    page.setMonitor(&m);
    EXPECT_TRUE(page.isEmpty());
    sample(m);
    // The first sample is only the baseline. Some 1.1 s later 30 MB more have been read, roughly
    // 27 MB/s, which is well above the 8.4 MB/s named in the idle text and so counts as an active
    // transfer.
    settle(1100);
    {
        // The block ends before sample() is called, so the lock is not held while the refresh
        // reads the storage.
        std::lock_guard l(storage->lock());
        storage->counterMap["sdb"].bytesRead += 30'000'000;
    }
    sample(m);
    ASSERT_EQ(page.drives()->count(), 2);
    EXPECT_EQ(page.drivesDetail(), "Across 2 drives");
    EXPECT_EQ(page.footnote().size(), 2);
    EXPECT_EQ(page.diskImageNote(), "1 mounted disk image is not shown \u2014 these are files, not drives.");
    const QVariantMap before = page.drives()->get(1).toMap();
    EXPECT_EQ(before.value("bsdName"), "sdb");
    // An ASSERT, because the later comparison of the rates would prove nothing if the rate were
    // already zero here.
    ASSERT_NE(before.value("read").toMap().value("rateText"), "0 bytes/s");
    EXPECT_EQ(page.transfersValue(), "1 active");
    EXPECT_EQ(page.transfersDetail(), "SanDisk Cruzer");

    // The stick is renamed; the page asks for volumes at once when shown, and keeps the card in place.
    {
        std::lock_guard l(storage->lock());
        storage->volumeList[0].label = "BACKUP";
    }
    // The spies must exist before setActive, which itself starts the refresh. The wait is for
    // volumesRefreshed, since no new counter sample is requested here.
    QSignalSpy refreshed(&m, &DriveMonitor::volumesRefreshed);
    QSignalSpy moved(page.drives(), &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(page.drives(), &QAbstractItemModel::modelReset);
    page.setActive(true);
    ASSERT_TRUE(refreshed.wait(5000));
    const QVariantMap after = page.drives()->get(1).toMap();
    EXPECT_EQ(after.value("bsdName"), "sdb");
    // Compares the whole map of the read side, so a change in its latency texts would fail here
    // too.
    EXPECT_EQ(after.value("read"), before.value("read"));
    EXPECT_EQ(after.value("readHistory"), before.value("readHistory"));
    EXPECT_EQ(after.value("primaryVolumes").toList().front().toMap().value("name"), "BACKUP");
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    page.setActive(false);
}

TEST_F(DrivesFixture, TheViewDrawsOutsideLabelsLiterallyAndEveryEmptyCaseWithoutWarnings) {
    DriveMonitor m;
    sample(m);
    auto r = render("DrivesView.qml", {{"monitor", QVariant::fromValue(&m)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    // all() returns hidden items as well, so a name missing from this list means that its row was
    // not created, not merely that it is out of sight.
    QStringList names;
    for (QQuickItem* name : r->all("volumeName")) {
        names << name->property("text").toString();
        EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
    }
    EXPECT_TRUE(names.contains("<b>x</b>")) << names.join(", ").toStdString();
    EXPECT_FALSE(r->all("noDrives").front()->isVisible());
    // The NVMe disk's EFI volume is folded away until the disclosure is opened.
    EXPECT_FALSE(names.contains("EFI"));
    QStringList labels;
    // The visibility test is needed because a card without system volumes may hold a hidden label
    // of its own.
    for (QQuickItem* l : r->all("systemVolumesLabel")) if (l->isVisible()) labels << l->property("text").toString();
    EXPECT_EQ(labels, (QStringList{"System volumes (1) \u2014 system mounts sharing this drive's space"}));
    QQuickItem* disclosure = nullptr;
    for (QQuickItem* l : r->all("systemVolumesLabel")) if (l->isVisible()) disclosure = l;
    ASSERT_TRUE(disclosure);
    // mouseClick takes window coordinates, so the middle of the label is mapped from the item to
    // the scene.
    QTest::mouseClick(r->window.get(), Qt::LeftButton, {},
                      disclosure->mapToScene(QPointF(disclosure->width() / 2, disclosure->height() / 2)).toPoint());
    settle(50);
    // The items are collected anew after each change, as folding can destroy the rows found
    // before.
    names.clear();
    for (QQuickItem* name : r->all("volumeName")) names << name->property("text").toString();
    EXPECT_TRUE(names.contains("EFI")) << names.join(", ").toStdString();
    // The keyboard folds it away again: the disclosure takes focus and answers Space and Return.
    QQuickItem* button = nullptr;
    for (QQuickItem* b : r->all("systemVolumesDisclosure")) if (b->isVisible()) button = b;
    ASSERT_TRUE(button);
    // Keys sent to the window go to the item with active focus, so without this the key presses
    // below would not reach the disclosure.
    button->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasActiveFocus());
    // Space closes and Return opens again, so each key is seen to cause a change of its own.
    QTest::keyClick(r->window.get(), Qt::Key_Space);
    settle(50);
    names.clear();
    for (QQuickItem* name : r->all("volumeName")) names << name->property("text").toString();
    EXPECT_FALSE(names.contains("EFI")) << names.join(", ").toStdString();
    QTest::keyClick(r->window.get(), Qt::Key_Return);
    settle(50);
    names.clear();
    for (QQuickItem* name : r->all("volumeName")) names << name->property("text").toString();
    EXPECT_TRUE(names.contains("EFI")) << names.join(", ").toStdString();

    // No volumes at all, then no drives at all.
    {
        std::lock_guard l(storage->lock());
        storage->volumeList.clear();
        storage->deviceSet.clear();
    }
    sample(m);
    settle(50);
    EXPECT_TRUE(r->all("volumeName").isEmpty());
    {
        std::lock_guard l(storage->lock());
        storage->diskList.clear();
        storage->counterMap.clear();
    }
    // The emptied disk list is announced through fire() before sampling; the emptied volumes above
    // needed a sample alone.
    storage->fire();
    sample(m);
    settle(50);
    // Checked ahead of the view, so a failure shows whether the monitor or the drawing is at
    // fault.
    EXPECT_TRUE(m.drives().isEmpty());
    EXPECT_TRUE(r->all("noDrives").front()->isVisible());
    QStringList tiles;
    for (const char* tile : {"totalReadTile", "transfersTile"}) tiles << r->all(tile).front()->property("detail").toString();
    EXPECT_EQ(tiles, (QStringList{"Across 0 drives", "Nothing above 8.4 MB/s"}));
    // The list has been growing since the view was loaded, so this covers the folding, the keys
    // and both empty cases.
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
}

#include "DiskPages_guitest.moc"
