/*
 * Pins down the strings and row maps that TracerSectionModel hands to the tracer view. The static
 * functions are fed hand-built TraceApp values: footnote() assembles sentences from counts, while
 * listRows() splits apps into a flowing and an idle group and describes each app as a QVariantMap.
 * Those maps are read by string key, so a renamed key fails here as a wrong value and not as a
 * build error. Model instances appear where state or signals matter, as with the unfolded rows and
 * the state before any data has come in.
 */
#include "tracer/TracerSectionModel.h"

#include <gtest/gtest.h>

using namespace kestrova::tracer;
using Model = TracerSectionModel;

namespace {

// The sentence each footnote starts with. The tests append the optional sentences to it, so their
// order and the single space between them are checked too.
const QString kFirst = QStringLiteral("Sampled every 2s \u2014 live processes plus every network-active process. "
                                      "Disk rates come from the shared Disk I/O monitor.");

// Uses the id as the display name as well, so rows can be identified by either. The processes are
// the sole source of the app's load.
TraceApp app(const QString& id, QList<TraceProcess> processes) { return {id, id, std::nullopt, processes}; }

} // namespace

TEST(TracerSection, Footnote) {
    // The arguments are the number of apps, the number of restricted processes and the number of
    // boxes the diagram can show. With 8 apps and 8 boxes nothing is left out, so the diagram
    // sentence starts at 9.
    EXPECT_EQ(Model::footnote(0, 0, 8), kFirst);
    EXPECT_EQ(Model::footnote(8, 0, 8), kFirst);
    EXPECT_EQ(Model::footnote(9, 0, 8),
              kFirst + QStringLiteral(" The diagram shows the 8 busiest of 9 apps; the list below has them all."));
    // With both extras the diagram sentence comes before the permission one. A count of 1 takes
    // the singular "process doesn't", and 3 below takes "processes don't".
    EXPECT_EQ(Model::footnote(12, 1, 8),
              kFirst + QStringLiteral(" The diagram shows the 8 busiest of 12 apps; the list below has them all.") +
                  QStringLiteral(" 1 protected system process doesn't report disk I/O (Linux process permissions)."));
    EXPECT_TRUE(Model::footnote(1, 3, 8).endsWith(" 3 protected system processes don't report disk I/O (Linux process permissions)."));
    // A short canvas shows fewer boxes: the sentence names those, and appears as soon as apps outnumber them.
    EXPECT_EQ(Model::footnote(5, 0, 5), kFirst);
    EXPECT_EQ(Model::footnote(6, 0, 5),
              kFirst + QStringLiteral(" The diagram shows the 5 busiest of 6 apps; the list below has them all."));
}

TEST(TracerSection, ListGroups) {
    // No apps: only the "Flowing Now" header, with 0.
    const QVariantList empty = Model::listRows({}, {});
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].toMap()[QStringLiteral("title")], "Flowing Now");
    EXPECT_EQ(empty[0].toMap()[QStringLiteral("count")], 0);

    // All idle (one exactly at every bound, one without processes): the flowing header with 0, then the idle group.
    const QVariantList idle = Model::listRows(
        {app("a", {{1, "a", 0.5, 0, 25'000, 25'000, 5'000, 5'000}}), app("b", {})}, {});
    // Two headers and two app rows. The values of "a" sit on the bounds and still count as idle,
    // so an app has to exceed a bound to flow.
    ASSERT_EQ(idle.size(), 4);
    EXPECT_EQ(idle[0].toMap()[QStringLiteral("count")], 0);
    EXPECT_EQ(idle[1].toMap()[QStringLiteral("title")], "Idle \u00B7 Holding Resources");
    EXPECT_EQ(idle[1].toMap()[QStringLiteral("count")], 2);
    const QVariantMap b = idle[3].toMap();
    EXPECT_EQ(b[QStringLiteral("processCountText")], "0 processes");
    EXPECT_FALSE(b[QStringLiteral("flowing")].toBool());
    // App "b" has no processes and the totals are zero as well. Its meters must come out as a
    // plain 0, not as the NaN that dividing zero by zero would give.
    for (const QVariant& m : b[QStringLiteral("meters")].toList()) {
        EXPECT_EQ(m.toMap()[QStringLiteral("fill")].toDouble(), 0);
        EXPECT_FALSE(m.toMap()[QStringLiteral("animated")].toBool());
    }

    // The idle app is passed first on purpose: the result must be flowing header, "busy", idle
    // header, "idle", whatever the input order. That puts the idle header at index 2, which is the
    // "group" value its row carries.
    const QVariantList mixed = Model::listRows({app("idle", {{2, "idle", 0, 0, 0, 0, 0, 0}}),
                                                app("busy", {{3, "busy", 3, 0, 0, 0, 0, 0}})}, {});
    ASSERT_EQ(mixed.size(), 4);
    EXPECT_EQ(mixed[1].toMap()[QStringLiteral("id")], "busy");
    EXPECT_EQ(mixed[1].toMap()[QStringLiteral("processCountText")], "1 process");
    EXPECT_EQ(mixed[3].toMap()[QStringLiteral("id")], "idle");
    EXPECT_EQ(mixed[3].toMap()[QStringLiteral("group")], 2); // its header's row, pinned while it scrolls
}

TEST(TracerSection, MetersAndProcessLines) {
    // Total 0 divides by 1, so the CPU meter's fraction is the app's own 3 %: full and no further.
    const QVariantMap row = Model::appRow(app("a", {{42, "<b>a</b>", 3, 0, 0, 0, 0, 0}}), {}, true);
    const QVariantList meters = row[QStringLiteral("meters")].toList();
    ASSERT_EQ(meters.size(), 4);
    EXPECT_EQ(meters[0].toMap()[QStringLiteral("label")], "CPU");
    EXPECT_EQ(meters[0].toMap()[QStringLiteral("value")], "3.0%");
    // meterFill() limits the fraction to 0..1: 3 becomes 1, 0.25 passes unchanged, and both -1 and
    // NaN become 0.
    EXPECT_EQ(meters[0].toMap()[QStringLiteral("fill")].toDouble(), 1);
    EXPECT_TRUE(meters[0].toMap()[QStringLiteral("animated")].toBool());
    EXPECT_EQ(Model::meterFill(0.25), 0.25);
    EXPECT_EQ(Model::meterFill(-1), 0);
    EXPECT_EQ(Model::meterFill(std::numeric_limits<double>::quiet_NaN()), 0);

    // After the pid, name and CPU come memory, disk read, disk write, received and sent bytes.
    // Rates use decimal units, so 1'000 reads as 1 KB/s, and a memory of 0 is shown as a dash.
    const QVariantMap line = Model::processRow({42, "<b>a</b>", 3, 0, 1'000, 2'000, 3'000, 4'000});
    EXPECT_EQ(line[QStringLiteral("pid")], "42");
    EXPECT_EQ(line[QStringLiteral("name")], "<b>a</b>"); // the view shows it as plain text
    EXPECT_EQ(line[QStringLiteral("memory")], "\u2014");
    EXPECT_EQ(line[QStringLiteral("disk")], "R 1 KB/s W 2 KB/s");
    EXPECT_EQ(line[QStringLiteral("net")], "\u21933 KB/s \u21914 KB/s");
    EXPECT_TRUE(line[QStringLiteral("active")].toBool());
}

// Only an unfolded row lists its process lines; a folded one still counts its processes. Unfolding a row
// of the model's list rebuilds the rows with its lines.
TEST(TracerSection, ProcessLinesOnlyForUnfoldedRows) {
    const QList<TraceApp> apps{app("a", {{1, "a", 3, 0, 0, 0, 0, 0}, {2, "a", 2, 0, 0, 0, 0, 0}}),
                               app("b", {{3, "b", 1, 0, 0, 0, 0, 0}})};
    const QVariantList rows = Model::listRows(apps, {}, {QStringLiteral("b")});
    // One header and two rows: both apps flow, and an idle group without members gets no header.
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap a = rows[1].toMap(), b = rows[2].toMap();
    EXPECT_EQ(a[QStringLiteral("id")], "a");
    EXPECT_TRUE(a[QStringLiteral("processes")].toList().isEmpty());
    EXPECT_EQ(a[QStringLiteral("processCountText")], "2 processes");
    ASSERT_EQ(b[QStringLiteral("processes")].toList().size(), 1);
    EXPECT_EQ(b[QStringLiteral("processes")].toList()[0].toMap()[QStringLiteral("pid")], "3");

    Model m;
    // Counts the notifications: setting the same unfolded list a second time must stay silent, or
    // the rows would be rebuilt for nothing.
    int changes = 0;
    QObject::connect(&m, &Model::changed, [&] { ++changes; });
    m.setUnfolded({QStringLiteral("a")});
    m.setUnfolded({QStringLiteral("a")});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m.unfolded(), QStringList{"a"});
}

TEST(TracerSection, Toggles) {
    Model m;
    // Selection holds one id at most: toggling the selected id clears it, toggling another
    // replaces it. Expansion is a list, so toggling adds a missing id or removes a present one and
    // leaves the others alone. Both take the current state as an argument and return the new one.
    EXPECT_EQ(m.toggledSelection(QString(), QStringLiteral("a")), "a");
    EXPECT_EQ(m.toggledSelection(QStringLiteral("a"), QStringLiteral("a")), QString());
    EXPECT_EQ(m.toggledSelection(QStringLiteral("a"), QStringLiteral("b")), "b");
    EXPECT_EQ(m.toggledExpansion({}, QStringLiteral("a")), QStringList{"a"});
    EXPECT_EQ(m.toggledExpansion({"a", "b"}, QStringLiteral("a")), QStringList{"b"});
    EXPECT_EQ(m.legendHint(true), "dots = live flow, spaced by rate \u00B7 solid band = held memory \u00B7 dimmed = idle");
    EXPECT_EQ(m.modes(), (QStringList{"All Flows", "CPU", "Memory", "Disk I/O", "Network"}));
    // A model that has had no data yet reports that it is waiting, and its footnote has just the
    // first sentence because there are no apps to outnumber the boxes.
    EXPECT_TRUE(m.waiting());
    EXPECT_EQ(m.footnoteText(), kFirst);
}
