/*
 * Checks the process table model by feeding it samples and reading back row order, search results,
 * selection, menus and quit messages. The fixture tests hand samples in directly and record quits
 * through a lambda, so no process is signalled. Later tests build the table from sweeps of a fake
 * process table, where ending or replacing an entry between sweeps shows that the selection
 * follows a process by pid and start time. The last test compares 300 incremental updates with a
 * freshly built model. Clicks address row numbers, so changing the sample figures or the sort also
 * changes which process a click hits.
 */
#include "overview/ProcessTableModel.h"

#include "QtPrinters.h"
#include "core/ProcessEnumerator.h"
#include "core/ProcessManager.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppIdentity.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakeProcessTable.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using kestrova::core::ProcessSample;
using kestrova::overview::ProcessTableModel;
using kestrova::overview::QuitFlow;
using Column = ProcessTableModel::Column;
using kestrova::core::ListedProcess;
using kestrova::core::ProcessManager;
using namespace kestrova::platform;

namespace {

// An omitted command becomes the name, the form in which the command cell falls back to the
// application file. The start time keeps its default, so the tests write the identity of such a
// row as {pid, 0}.
ProcessSample proc(qint32 id, const QString& name, double cpu, quint64 memory, const QString& command = {},
                   std::optional<QUrl> bundle = std::nullopt) {
    ProcessSample p;
    p.id = id;
    p.name = name;
    p.command = command.isEmpty() ? name : command;
    p.cpu = cpu;
    p.memoryBytes = memory;
    p.bundleURL = std::move(bundle);
    return p;
}

// Keeps the row order, so a comparison with a QList checks the sort as well as which rows are
// visible.
QList<qint32> pids(const ProcessTableModel& m) {
    QList<qint32> out;
    for (const auto& p : m.visibleProcesses()) out.append(p.id);
    return out;
}

// A set has no order to compare; the list overload below keeps it, which lets tests check the
// order in which processes are handed to the quitter.
QSet<qint32> pidsOf(const QSet<ListedProcess>& set) {
    QSet<qint32> out;
    for (const auto& p : set) out.insert(p.pid);
    return out;
}

QList<qint32> pidsOf(const QList<ListedProcess>& list) {
    QList<qint32> out;
    for (const auto& p : list) out.append(p.pid);
    return out;
}

// Menu targets as the view hands them back: the listed processes of those rows.
QVariantList targets(std::initializer_list<ListedProcess> list) {
    QVariantList out;
    for (const auto& p : list) out.append(QVariant::fromValue(p));
    return out;
}

// Backs the quitter lambda: calls records each batch with its force flag, and answer is what the
// lambda returns. No answer means the quit went out; a text says why it did not and becomes the
// message.
struct Quits {
    QList<QPair<QList<ListedProcess>, bool>> calls;
    std::optional<QString> answer;
};

class ProcessTableModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings file lies in the fixture's own temporary directory, so a value saved by one
        // test, such as the hidden graph, cannot reach the next.
        defaults = std::make_unique<kestrova::core::UserDefaults>(dir.filePath("settings.json"));
        model.setDefaults(defaults.get());
        model.quitFlow()->setQuitter([this](const QList<ListedProcess>& ids, bool force) {
            quits.calls.append({ids, force});
            return quits.answer;
        });
        // Under the default processor order these rows read 12, 7, 40, 99, and the click tests
        // count on those positions. 12.34 and 12.26 tie only after rounding to a tenth.
        model.setProcesses({proc(40, "Safari", 12.34, 300, "/usr/bin/safari --x"), proc(7, "zsh", 12.26, 900),
                            proc(12, "Xorg", 50, 100, "/usr/lib/xorg/Xorg"), proc(99, "bash", 0, 50, "bash -l")});
    }
    // Members are destroyed in reverse order, so the model goes before the settings it points to,
    // and the directory goes last.
    QTemporaryDir dir;
    std::unique_ptr<kestrova::core::UserDefaults> defaults;
    ProcessTableModel model;
    Quits quits;
};

} // namespace

TEST_F(ProcessTableModelTest, DefaultOrderTiesOnTheShownTenthGoByPid) {
    // 12.34 and 12.26 both read 12.3, so the identifier decides.
    EXPECT_EQ(pids(model), (QList<qint32>{12, 7, 40, 99}));
    model.setResource(ProcessTableModel::Resource::memory);
    EXPECT_EQ(pids(model), (QList<qint32>{7, 40, 12, 99}));
}

TEST_F(ProcessTableModelTest, HeaderClicksLeadAndReverseWithPlainStringOrder) {
    model.sortBy(Column::app);
    // Plain ordering: capitals before lower case.
    EXPECT_EQ(pids(model), (QList<qint32>{40, 12, 99, 7}));
    // A second click on the same column reverses it. Moving on to the pid column afterwards starts
    // ascending again, so the reversal does not carry over.
    model.sortBy(Column::app);
    EXPECT_EQ(pids(model), (QList<qint32>{7, 99, 12, 40}));
    EXPECT_FALSE(model.sortAscending());
    model.sortBy(Column::pid);
    EXPECT_EQ(pids(model), (QList<qint32>{7, 12, 40, 99}));
}

TEST_F(ProcessTableModelTest, SearchMatchesNameThenCommandIgnoringCase) {
    model.setSearchText("SAF");
    EXPECT_EQ(pids(model), (QList<qint32>{40}));
    // The slash occurs only in the command /usr/lib/xorg/Xorg, so this row can be found through
    // its command but not through its name.
    model.setSearchText("xorg/");
    EXPECT_EQ(pids(model), (QList<qint32>{12}));
    model.setSearchText(" zsh"); // used as typed, not trimmed
    EXPECT_TRUE(pids(model).isEmpty());
    // With no visible row both scales are still 1, which keeps a meter that divides by them from
    // dividing by zero.
    EXPECT_EQ(model.meterScales(), std::make_pair(1.0, 1.0));
    model.setSearchText("");
    EXPECT_EQ(pids(model), (QList<qint32>{12, 7, 40, 99}));
}

TEST_F(ProcessTableModelTest, MeterScalesFollowTheVisibleListAndNeverDropBelowOne) {
    // The pair holds the highest processor figure and the highest memory among the visible rows:
    // 50 from pid 12 and 900 from pid 7. With only bash visible, its processor figure of 0 is
    // lifted to 1 while its memory of 50 stands.
    EXPECT_EQ(model.meterScales(), std::make_pair(50.0, 900.0));
    model.setSearchText("bash");
    EXPECT_EQ(model.meterScales(), std::make_pair(1.0, 50.0));
    model.setProcesses({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.meterScales(), std::make_pair(1.0, 1.0));
}

TEST_F(ProcessTableModelTest, CommandCellPrefersTheApplicationFileWhenTheCommandIsOnlyTheName) {
    const QUrl desktop = QUrl::fromLocalFile("/usr/share/applications/org.gnome.Terminal.desktop");
    // The flag is true when the command adds nothing to the name. In that case the application
    // file's path is shown if there is one, else the name; a command with arguments wins over the
    // file and clears the flag.
    EXPECT_EQ(ProcessTableModel::commandCell(proc(1, "term", 0, 0, "term", desktop)),
              std::make_pair(QString("/usr/share/applications/org.gnome.Terminal.desktop"), true));
    EXPECT_EQ(ProcessTableModel::commandCell(proc(1, "term", 0, 0)), std::make_pair(QString("term"), true));
    EXPECT_EQ(ProcessTableModel::commandCell(proc(1, "term", 0, 0, "term --x", desktop)),
              std::make_pair(QString("term --x"), false));
}

TEST_F(ProcessTableModelTest, ClickCtrlAndShiftSelect) {
    // Rows: 12, 7, 40, 99.
    model.clickRow(1, Qt::NoModifier);
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{7}));
    // The range runs from the plain click on row 1 to row 3, both ends included.
    model.clickRow(3, Qt::ShiftModifier);
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{7, 40, 99}));
    // Ctrl takes row 2 out of the selection but still makes it the anchor. The next click
    // therefore spans rows 0 to 2 and brings pid 40 back, while 99 stays from before.
    model.clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{7, 99}));
    model.clickRow(0, Qt::ShiftModifier | Qt::ControlModifier); // extends from the last Ctrl-click
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{12, 7, 40, 99}));
    model.clickRow(0, Qt::NoModifier);
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{12}));
    EXPECT_TRUE(model.data(model.index(0), ProcessTableModel::SelectedRole).toBool());
    // A process the sweep no longer lists leaves the selection.
    model.setProcesses({proc(5, "new", 1, 1), proc(12, "Xorg", 50, 100)});
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{12}));
    model.setProcesses({proc(5, "new", 1, 1)});
    EXPECT_EQ(model.selectionCount(), 0);
}

TEST_F(ProcessTableModelTest, QuitOutcomes) {
    model.deletePressed(); // empty selection: nothing is sent
    EXPECT_TRUE(quits.calls.isEmpty());

    model.clickRow(0, Qt::NoModifier);
    model.clickRow(1, Qt::ControlModifier);
    quits.answer = "Quit failed: Operation not permitted";
    model.deletePressed();
    ASSERT_EQ(quits.calls.size(), 1);
    // The rows and the clicks both ran 12, then 7, yet the batch is handed over in ascending pid
    // order.
    EXPECT_EQ(pidsOf(quits.calls[0].first), (QList<qint32>{7, 12}));
    EXPECT_FALSE(quits.calls[0].second);
    EXPECT_EQ(model.quitFlow()->messageText(), "Quit failed: Operation not permitted");
    EXPECT_TRUE(model.quitFlow()->messageFailed());
    EXPECT_EQ(pidsOf(model.selection()), (QSet<qint32>{7, 12})); // kept for a retry

    quits.answer = "That is a protected system process.";
    model.quitSelection();
    EXPECT_FALSE(model.quitFlow()->messageFailed()); // a refusal without "failed" is not red
    EXPECT_EQ(model.selectionCount(), 2);

    // No answer counts as success, and only then is the selection cleared.
    quits.answer.reset();
    model.quitSelection();
    EXPECT_EQ(model.quitFlow()->messageText(), "Quit sent.");
    EXPECT_EQ(model.selectionCount(), 0);
}

TEST_F(ProcessTableModelTest, ForceQuitAsksFirstAndNamesTheListedProcess) {
    QuitFlow& flow = *model.quitFlow();
    model.clickRow(0, Qt::NoModifier);
    model.clickRow(1, Qt::ShiftModifier);
    model.requestForceQuitSelection();
    EXPECT_EQ(flow.confirmTitle(), "Force quit 2 processes?");
    flow.cancel();
    EXPECT_TRUE(quits.calls.isEmpty());
    EXPECT_EQ(model.selectionCount(), 2);

    // A new request replaces the one that is waiting, so none needs cancelling first. Of the three
    // requests from here on only the last is confirmed, which is why a single call is expected at
    // the end.
    model.requestForceQuit({{40, 0}});
    EXPECT_EQ(flow.confirmTitle(), "Force quit Safari?");
    model.requestForceQuit({{40, 1}}); // pid 40, but not the listed process
    EXPECT_EQ(flow.confirmTitle(), "Force quit 1 process?");

    model.requestForceQuitSelection();
    flow.confirm();
    ASSERT_EQ(quits.calls.size(), 1);
    EXPECT_EQ(pidsOf(quits.calls[0].first), (QList<qint32>{7, 12}));
    EXPECT_TRUE(quits.calls[0].second);
    EXPECT_EQ(flow.messageText(), "Force quit sent.");
    EXPECT_EQ(model.selectionCount(), 0);
}

TEST_F(ProcessTableModelTest, RowMenuBySizeOfItsTargets) {
    const auto actions = [&](const QVariantList& ids) {
        QStringList out;
        for (const QVariant& e : model.menuEntries(ids)) {
            const auto m = e.toMap();
            // Disabled entries get the suffix "-off". The divider has no true "enabled" value
            // either, so it reads "divider-off" in the expected lists.
            out << m["action"].toString() + (m["enabled"].toBool() ? "" : "-off");
        }
        return out;
    };
    EXPECT_TRUE(actions({}).isEmpty());
    // Safari was built without an application file, so there is nothing to reveal and that entry
    // is disabled rather than left out.
    EXPECT_EQ(actions(targets({{40, 0}})), (QStringList{"quit", "forceQuit", "divider-off", "reveal-off", "copyPid"}));
    EXPECT_EQ(actions(targets({{4242, 0}})), (QStringList{"quit", "forceQuit"})); // not listed: no row actions
    EXPECT_EQ(actions(targets({{40, 0}, {7, 0}})), (QStringList{"quit", "forceQuit"}));

    const QUrl desktop = QUrl::fromLocalFile("/usr/share/applications/a.desktop");
    model.setProcesses({proc(3, "a", 0, 0, "a", desktop)});
    EXPECT_EQ(actions(targets({{3, 0}})), (QStringList{"quit", "forceQuit", "divider-off", "reveal", "copyPid"}));
}

TEST_F(ProcessTableModelTest, RightClickOnAnUnselectedRowActsOnThatRowOnly) {
    model.clickRow(0, Qt::NoModifier);
    model.clickRow(1, Qt::ControlModifier);
    // Row 1 holds pid 7, which is selected, so the whole selection is the target. Row 3 lies
    // outside the selection and yields only its own process.
    EXPECT_EQ(model.menuTargets(1), targets({{7, 0}, {12, 0}}));
    EXPECT_EQ(model.menuTargets(3), targets({{99, 0}}));
    // The quit acts on the targets it is given and does not consult the selection of 12 and 7.
    model.triggerMenu("quit", model.menuTargets(3));
    ASSERT_EQ(quits.calls.size(), 1);
    EXPECT_EQ(pidsOf(quits.calls[0].first), (QList<qint32>{99}));
}

TEST_F(ProcessTableModelTest, GraphicsSettingIsSharedAndDrivesTheSwapLine) {
    // A second model on the same settings object: what one model toggles must show in the other.
    ProcessTableModel memory;
    memory.setDefaults(defaults.get());
    memory.setResource(ProcessTableModel::Resource::memory);
    EXPECT_TRUE(model.showGraphics());
    EXPECT_EQ(model.graphicsToggleText(), "Hide graph");
    EXPECT_EQ(model.graphicsToggleHelp(), "Hide the live processor graphics and give the table the space");
    EXPECT_FALSE(memory.showsSwapLine());

    // The spy watches the model that is not toggled, so the one signal it counts has come by way
    // of the shared settings.
    QSignalSpy spy(&memory, &ProcessTableModel::showGraphicsChanged);
    model.toggleGraphics();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(memory.graphicsToggleText(), "Show graph");
    EXPECT_EQ(memory.graphicsToggleHelp(), "Show the live memory graphics");
    // The swap line needs both conditions, the memory resource and a hidden graph; before the
    // toggle the same model did not show it.
    EXPECT_TRUE(memory.showsSwapLine());
    EXPECT_FALSE(model.showsSwapLine()); // never in the CPU section
    // The limit is exclusive: 1024 itself is not shown, the next value is.
    EXPECT_FALSE(ProcessTableModel::swapOutShown(1024));
    EXPECT_TRUE(ProcessTableModel::swapOutShown(1025));
}

TEST_F(ProcessTableModelTest, ShowInFileManagerSelectsTheApplicationFileOnly) {
    // The fake has to be installed before port() is asked for it below. The static_cast holds
    // because the object registered here is a FakeFileManager.
    kestrova::platform::ScopedPort<kestrova::platform::FileManager> files(
        std::make_shared<kestrova::platform::fake::FakeFileManager>());
    auto& fake = static_cast<kestrova::platform::fake::FakeFileManager&>(
        kestrova::platform::port<kestrova::platform::FileManager>());
    const QUrl desktop = QUrl::fromLocalFile("/usr/share/applications/a.desktop");
    model.setProcesses({proc(3, "a", 0, 0, "a", desktop), proc(4, "b", 0, 0)});
    model.triggerMenu("reveal", targets({{4, 0}}));
    EXPECT_TRUE(fake.shown.isEmpty());
    model.triggerMenu("reveal", targets({{3, 0}}));
    EXPECT_EQ(fake.shown, (QList<QUrl>{desktop}));
}

namespace {

// The table fed by sweeps of a fake process table, quitting through the program's process manager.
class SweptTable {
public:
    SweptTable() {
        model.setDefaults(&defaults);
        // With a manager set, a quit passes the manager's own checks and arrives in the fake table
        // as a signal, instead of being recorded by a lambda.
        model.setProcessManager(&manager);
    }
    void sweep() {
        // Each sweep starts from the baseline the previous one returned. Without storing it back,
        // every sweep would be measured against the empty initial one.
        auto s = kestrova::core::ProcessEnumerator::sample(baseline);
        baseline = std::move(s.baseline);
        model.setProcesses(std::move(s.processes));
    }
    // Gives -1 when the pid has no visible row, so look it up again after each sweep instead of
    // keeping the number.
    int rowOf(qint32 pid) const {
        const auto& rows = model.visibleProcesses();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id == pid) return i;
        return -1;
    }
    qsizetype signalsTo(qint32 pid) const {
        return std::count_if(table->sent.begin(), table->sent.end(), [&](const auto& s) { return s.pid == pid; });
    }

    // The order matters: tablePort is initialised from table, and both ports are in place before
    // the manager and the model are built. On destruction the model goes first, then the manager
    // and settings it points to, then the ports.
    std::shared_ptr<fake::FakeProcessTable> table = std::make_shared<fake::FakeProcessTable>();
    ScopedPort<ProcessTable> tablePort{table};
    ScopedPort<AppIdentity> idsPort{std::make_shared<fake::FakeAppIdentity>()};
    QTemporaryDir dir;
    kestrova::core::UserDefaults defaults{dir.filePath("settings.json")};
    kestrova::core::ProcessManager manager;
    ProcessTableModel model;
    kestrova::core::ProcessEnumerator::CPUBaseline baseline;
};

} // namespace

// A choice is a pid together with its start time, and it is checked twice. A sweep drops a
// vanished or replaced process from the selection and from a waiting force quit, so nothing is
// sent and the message stays empty. Without a sweep the choice still stands, and the process
// manager finds the mismatch when sending and answers kAlreadyQuit.
TEST(ProcessTablePidReuse, AQuitReachesOnlyTheProcessTheUserChose) {
    // The new start time is what sets this process apart from the chosen one, since both have pid
    // 50.
    const auto successor = [](fake::FakeProcessTable& t) { t.add(50, "successor").task->startTime = 7777; };
    const auto ends = [](fake::FakeProcessTable& t) { t.processes.erase(50); };
    const auto none = [](fake::FakeProcessTable&) {};
    struct Case {
        const char* what;
        std::function<void(fake::FakeProcessTable&)> meanwhile; // after the choice, before the quit
        bool sweepBetween;
        bool force; // confirmed force quit, else the Delete key
        bool signalled;
        QString message;
    };
    const Case cases[] = {
        {"still the listed process", none, true, false, true, QuitFlow::kQuitSent},
        {"selected process left the sweep", ends, true, false, false, ""},
        {"pid back with a new start time", successor, true, false, false, ""},
        {"force quit confirmed after the owner changed", successor, true, true, false, ""},
        {"owner changed, no sweep since", successor, false, false, false, ProcessManager::kAlreadyQuit},
        {"owner changed, no sweep since, forced", successor, false, true, false, ProcessManager::kAlreadyQuit},
        {"ended, no sweep since", ends, false, false, false, ProcessManager::kAlreadyQuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SweptTable t;
        t.table->add(10, "first");
        t.table->add(50, "chosen");
        t.table->add(60, "last");
        t.sweep();
        t.model.clickRow(t.rowOf(50), Qt::NoModifier);
        ASSERT_EQ(t.model.selectionCount(), 1);
        // Requested before the change, so that the waiting request holds the identity of the
        // process that was chosen, not of its successor.
        if (c.force) t.model.requestForceQuitSelection();
        c.meanwhile(*t.table);
        if (c.sweepBetween) {
            t.sweep();
            // What the sweep no longer lists is no longer chosen, and the buttons have nothing to act on.
            const bool kept = c.signalled;
            EXPECT_EQ(t.model.selectionCount(), kept ? 1 : 0);
            if (c.force) {
                EXPECT_EQ(t.model.quitFlow()->canConfirm(), kept);
            }
        }
        if (c.force) t.model.quitFlow()->confirm();
        else t.model.deletePressed();
        EXPECT_EQ(t.signalsTo(50), c.signalled ? 1 : 0);
        EXPECT_EQ(t.model.quitFlow()->messageText(), c.message);
        EXPECT_EQ(t.table->sent.size(), size_t(t.signalsTo(50))); // nothing else was signalled
    }
}

TEST(ProcessTablePasses, RowsChangeInPlaceAndTheSelectionAndItsAnchorSurvive) {
    SweptTable t;
    QAbstractItemModelTester tester(&t.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    t.model.setResource(ProcessTableModel::Resource::memory); // largest first, read straight from the table
    // Memory falls from 600 for pid 10 to 100 for pid 15 in steps of 100, which leaves room to
    // place a row between two others later.
    for (qint32 pid : {10, 11, 12, 13, 14, 15}) t.table->add(pid, "p", 0, quint64(16 - pid) * 100);
    t.sweep();
    ASSERT_EQ(pids(t.model), (QList<qint32>{10, 11, 12, 13, 14, 15}));
    t.model.clickRow(t.rowOf(11), Qt::NoModifier);
    t.model.clickRow(t.rowOf(13), Qt::ShiftModifier);
    const QPersistentModelIndex twelve = t.model.index(t.rowOf(12));

    // The spies start after the first sweep, so their counts cover only the second one.
    QSignalSpy resets(&t.model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(&t.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&t.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&t.model, &QAbstractItemModel::rowsMoved);
    // 350 puts pid 16 between 12 with 400 and 13 with 300. It lands inside the selected stretch
    // but stays unselected until a new Shift-click covers it.
    t.table->add(16, "added", 0, 350);
    t.table->processes.erase(14);
    t.table->processes[15].task->residentBytes = 900; // from the bottom to the top
    t.sweep();
    EXPECT_EQ(pids(t.model), (QList<qint32>{15, 10, 11, 12, 16, 13}));
    // A reset could give the same order, but it would invalidate the persistent index and make
    // views rebuild their rows.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(moved.size(), 1); // one row changed places, one move
    EXPECT_EQ(pidsOf(t.model.selection()), (QSet<qint32>{11, 12, 13}));
    EXPECT_EQ(twelve.row(), 3); // the row itself followed, not just its content
    EXPECT_TRUE(t.model.data(twelve, ProcessTableModel::SelectedRole).toBool());

    // The range still starts at 11, wherever the pass put it.
    t.model.clickRow(t.rowOf(13), Qt::ShiftModifier);
    EXPECT_EQ(pidsOf(t.model.selection()), (QSet<qint32>{11, 12, 16, 13}));

    // The anchor's process ends: a Shift-click then starts afresh from the clicked row.
    t.table->processes.erase(11);
    t.sweep();
    EXPECT_EQ(pidsOf(t.model.selection()), (QSet<qint32>{12, 16, 13}));
    t.model.clickRow(t.rowOf(16), Qt::ShiftModifier);
    EXPECT_EQ(pidsOf(t.model.selection()), (QSet<qint32>{16}));
}

TEST(ProcessTablePasses, RandomPassesEndAsAFreshTableWouldAndRefreshEveryChangedValue) {
    QTemporaryDir dir;
    kestrova::core::UserDefaults defaults(dir.filePath("settings.json"));
    ProcessTableModel model;
    model.setDefaults(&defaults);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Per row, the roles a pass said changed (all of them for an empty list).
    QHash<int, QSet<int>> refreshed;
    // Rows are recorded under the number they have when the signal arrives and looked up later
    // under their final number. A change announced before a later move would thus be filed under
    // the wrong row and fail the check.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                         for (int r = a.row(); r <= b.row(); ++r)
                             refreshed[r].unite(roles.isEmpty() ? QSet<int>(model.roleNames().keyBegin(),
                                                                            model.roleNames().keyEnd())
                                                                : QSet<int>(roles.begin(), roles.end()));
                     });
    // Reads each role the model names, so a newly added role is covered without a change here.
    const auto shown = [&](int row) {
        QHash<int, QVariant> values;
        for (int role : model.roleNames().keys()) values.insert(role, model.data(model.index(row), role));
        return values;
    };

    // The fixed seed repeats the same sequence of random numbers, so a failing pass number can be
    // reached again.
    QRandomGenerator random(7);
    QList<ProcessSample> processes;
    QList<Column> sorts;
    for (int pass = 0; pass < 300; ++pass) {
        // Processes end, start (some on a pid that just ended) and change their figures.
        QList<ProcessSample> next;
        for (ProcessSample p : processes) {
            // About one process in ten ends per pass, and about one in three gets new memory or
            // processor figures. Processor values have only 20 levels, from 0 to 4.75, which makes
            // ties common.
            if (random.bounded(10) == 0) continue;
            if (random.bounded(3) == 0) p.memoryBytes = random.bounded(1000);
            if (random.bounded(3) == 0) p.cpu = random.bounded(20) / 4.0;
            next.append(p);
        }
        for (int k = random.bounded(4); k > 0; --k) {
            ProcessSample p = proc(qint32(random.bounded(1, 80)), QStringLiteral("p%1").arg(random.bounded(5)),
                                   random.bounded(20) / 4.0, random.bounded(1000));
            // The pass number as start time makes a process that takes over a freed pid differ
            // from the one before it.
            p.startTime = quint64(pass);
            // Survivors are already in the list, so this check keeps each pid unique within a
            // pass.
            if (std::none_of(next.begin(), next.end(), [&](const auto& q) { return q.id == p.id; })) next.append(p);
        }
        // Survivors arrive at new positions in the input, so the model has to match them by
        // identity and not by index.
        std::shuffle(next.begin(), next.end(), std::mt19937(random.generate()));
        if (pass % 50 == 25) {
            sorts.append(Column(random.bounded(5)));
            model.sortBy(sorts.last());
        }
        if (pass % 40 == 30) model.setSearchText(random.bounded(2) ? "p1" : "");

        // Taken after the sort and search changes, so that only the effect of setProcesses is
        // measured. The key is pid and start time, so a reused pid counts as a new row.
        QHash<ListedProcess, std::pair<QPersistentModelIndex, QHash<int, QVariant>>> before;
        for (int r = 0; r < model.rowCount(); ++r)
            before.insert(model.visibleProcesses()[r].listed(), {model.index(r), shown(r)});
        // Drops whatever sorting or searching announced above; otherwise it could hide a missing
        // announcement from this pass.
        refreshed.clear();
        model.setProcesses(next);
        processes = next;

        ProcessTableModel fresh;
        fresh.setDefaults(&defaults);
        // The clicks are replayed in full because the order depends on their history: the same
        // column twice reverses it, so the last click alone would not be enough.
        for (Column c : sorts) fresh.sortBy(c);
        fresh.setSearchText(model.searchText());
        fresh.setProcesses(next);
        ASSERT_EQ(model.visibleProcesses(), fresh.visibleProcesses()) << "pass " << pass;

        for (int r = 0; r < model.rowCount(); ++r) {
            const auto it = before.constFind(model.visibleProcesses()[r].listed());
            // Rows that were absent or hidden before the pass have no earlier index or values to
            // compare.
            if (it == before.constEnd()) continue;
            ASSERT_EQ(it->first.row(), r) << "pass " << pass; // a surviving row moved, never re-created
            // Every value a delegate shows that changed was announced for its role (and nothing else
            // needs to be: unchanged roles leave the row's bindings alone).
            const QHash<int, QVariant> now = shown(r);
            for (auto v = now.constBegin(); v != now.constEnd(); ++v) {
                if (v.value() == it->second.value(v.key())) continue;
                ASSERT_TRUE(refreshed.value(r).contains(v.key()))
                    << "pass " << pass << " row " << r << " role " << model.roleNames().value(v.key()).constData();
            }
        }
    }
}
