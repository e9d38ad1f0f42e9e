/*
 * Checks which daily objectives are raised from a set of measurements, how heavy each one is and
 * what it says. Tests start from calm(), which raises nothing, and change a few inputs, so a
 * result can be traced to those changes. candidates() gives the full list, and board() cuts it to
 * the three heaviest. The last test fixes the byte texts that the titles use.
 */
#include "progression/RigObjectives.h"

#include <gtest/gtest.h>

using namespace kestrova::progression;
using Kind = DailyObjective::Kind;

namespace {

// Thresholds are checked in binary units while the texts count in decimal ones, so 1 GiB reads as
// "1.07 GB".
constexpr quint64 GiB = 1073741824;

// Inputs that raise nothing: storage measured today, benchmarked yesterday on the same system.
ObjectiveInputs calm() {
    ObjectiveInputs in;
    in.daysSinceStorageSnapshot = 0;
    in.hasBenchmarked = true;
    in.daysSinceBenchmark = 1;
    // Equal versions keep the "system changed" rule quiet; a test that sets only systemVersion
    // sets it off.
    in.systemVersionAtLastBenchmark = "6.1.0";
    in.systemVersion = "6.1.0";
    return in;
}

// Looks in the uncut candidate list, not on the board, so an objective is found however light it
// is.
std::optional<DailyObjective> only(const ObjectiveInputs& in, Kind kind) {
    for (const auto& o : DailyObjective::candidates(in))
        if (o.kind == kind) return o;
    return std::nullopt;
}

} // namespace

TEST(DailyObjective, BoardKeepsTheThreeMostUrgent) {
    EXPECT_TRUE(DailyObjective::board(calm()).isEmpty());

    ObjectiveInputs in = calm();
    // 2 GiB is 2147483648 bytes, which the title rounds to 2.15 GB.
    in.biggestGrowth = ObjectiveInputs::Growth{"Downloads", static_cast<qint64>(2 * GiB), 7}; // 5.0
    // Without this flag the reclaimable bytes raise nothing, as the "caches never scanned" case
    // below shows.
    in.hasScannedCaches = true;
    in.reclaimableCacheBytes = 3 * GiB;                                                      // 5.0
    in.daysSinceStorageSnapshot = std::nullopt;                                              // 2.5
    in.hasBenchmarked = false;                                                               // 2.2
    in.adviceCount = 2;                                                                      // 1.0
    // One flag marks both the growth and the caches objective as done; the storage scan has a flag
    // of its own and stays open.
    in.reclaimedToday = true;
    ASSERT_EQ(DailyObjective::candidates(in).size(), 5);
    const auto board = DailyObjective::board(in);
    // Five candidates weigh 5.0, 5.0, 2.5, 2.2 and 1.0, so the benchmark and the advice fall off.
    // Done objectives keep their places.
    ASSERT_EQ(board.size(), 3);
    EXPECT_EQ(board[0].kind, Kind::growth); // a tie goes to the earlier kind
    EXPECT_EQ(board[1].kind, Kind::caches);
    EXPECT_EQ(board[2].kind, Kind::storageScan);
    EXPECT_TRUE(board[0].isDone && board[1].isDone);
    EXPECT_FALSE(board[2].isDone);
    EXPECT_EQ(board[0].title, "Downloads grew by 2.15 GB");
    EXPECT_EQ(board[0].detail, "Measured against a snapshot from 7 days ago.");
    EXPECT_EQ(board[1].title, "3.22 GB of caches rebuild themselves");
    EXPECT_EQ(board[1].section, "cache");
    EXPECT_EQ(board[0].id(), "growth");
    // The raw name has to match in full; the mere beginning "storage" gives no kind.
    EXPECT_EQ(DailyObjective::kindFromRaw(u"storageScan"), Kind::storageScan);
    EXPECT_FALSE(DailyObjective::kindFromRaw(u"storage"));
}

TEST(DailyObjective, EachRuleAtItsEdges) {
    // One change to calm() and the objective it should give. An empty title or detail is not
    // compared, so rows that test only a weight leave both blank.
    struct Case {
        const char* name;
        std::function<void(ObjectiveInputs&)> set;
        Kind kind;
        std::optional<double> weight; // none: no objective of the kind
        QString title;
        QString detail;
    };
    // Rows sit in pairs around a limit: 1073741824 bytes of growth count and 1073741823 do not, 7
    // days without a storage scan count and 6 do not, 30 days since a benchmark count and 29 do
    // not. Past the limit the weight grows with age, as in storage at 7 days (2.0) against 14 days
    // (3.0).
    const Case cases[] = {
        {"growth of exactly 1 GiB", [](auto& in) { in.biggestGrowth = ObjectiveInputs::Growth{"Home", 1073741824, 1}; },
         Kind::growth, 4.0, "Home grew by 1.07 GB", "Measured against a snapshot from 1 day ago."},
        {"growth a byte short", [](auto& in) { in.biggestGrowth = ObjectiveInputs::Growth{"Home", 1073741823, 1}; },
         Kind::growth, std::nullopt, {}, {}},
        {"caches never scanned", [](auto& in) { in.reclaimableCacheBytes = 5 * GiB; }, Kind::caches, std::nullopt, {}, {}},
        {"storage 6 days", [](auto& in) { in.daysSinceStorageSnapshot = 6; }, Kind::storageScan, std::nullopt, {}, {}},
        {"storage after a clock change", [](auto& in) { in.daysSinceStorageSnapshot = -3; }, Kind::storageScan,
         std::nullopt, {}, {}},
        {"storage 7 days", [](auto& in) { in.daysSinceStorageSnapshot = 7; }, Kind::storageScan, 2.0,
         "Storage last measured 7 days ago", "Snapshots are what make \"which folder grew\" answerable later."},
        {"storage 14 days", [](auto& in) { in.daysSinceStorageSnapshot = 14; }, Kind::storageScan, 3.0, {}, {}},
        {"storage never", [](auto& in) { in.daysSinceStorageSnapshot.reset(); }, Kind::storageScan, 2.5,
         "Storage has never been measured", "The first snapshot is the one everything later compares against."},
        {"never benchmarked",
         [](auto& in) {
             // The changed version and the 400 days would each raise a heavier reason if they
             // counted; having no benchmark at all has to win and give 2.2.
             in.hasBenchmarked = false;
             in.systemVersion = "6.5.0";
             in.daysSinceBenchmark = 400;
         },
         Kind::benchmark, 2.2, "This computer has never been measured",
         "A first run is the baseline every later one is compared against."},
        {"system changed",
         [](auto& in) {
             // At 90 days the age rule would apply too, but there is one objective per kind and
             // the version change supplies its text and weight.
             in.systemVersion = "6.5.0";
             in.daysSinceBenchmark = 90;
         },
         Kind::benchmark, 3.5, "Linux changed since the last run", "Last measured on 6.1.0; now on 6.5.0."},
        {"no current version: the age rule",
         [](auto& in) {
             // An empty version means unknown, not different, so the rule falls through to age: 60
             // days weigh 2.0.
             in.systemVersion = "";
             in.daysSinceBenchmark = 60;
         },
         Kind::benchmark, 2.0, "Last measured 60 days ago",
         "Comparable runs are what turn \"it feels slower\" into a number."},
        {"29 days", [](auto& in) { in.daysSinceBenchmark = 29; }, Kind::benchmark, std::nullopt, {}, {}},
        {"30 days", [](auto& in) { in.daysSinceBenchmark = 30; }, Kind::benchmark, 1.5, {}, {}},
        {"one suggestion", [](auto& in) { in.adviceCount = 1; }, Kind::optimize, 1.0, "1 suggestion from the last scan",
         "Longevity and memory findings — nothing to delete."},
        {"two suggestions with bytes",
         [](auto& in) {
             // The bytes add to the weight, 2.0 against 1.0 for suggestions without any, and
             // replace the detail text. 4 GiB is 4294967296 bytes, shown as 4.29 GB.
             in.adviceCount = 2;
             in.adviceReclaimableBytes = 4 * GiB;
         },
         Kind::optimize, 2.0, "2 suggestions from the last scan",
         "4.29 GB between them, all reviewed before anything moves."},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so a change made by one case cannot reach the next.
        ObjectiveInputs in = calm();
        c.set(in);
        const auto o = only(in, c.kind);
        // Must stop the test on a mismatch: the lines below read both optionals, and after this
        // check one test for null covers the two.
        ASSERT_EQ(o.has_value(), c.weight.has_value()) << c.name;
        if (!o) continue;
        EXPECT_DOUBLE_EQ(o->weight, *c.weight) << c.name;
        if (!c.title.isEmpty()) { EXPECT_EQ(o->title, c.title) << c.name; }
        if (!c.detail.isEmpty()) { EXPECT_EQ(o->detail, c.detail) << c.name; }
    }
}

TEST(DailyObjective, ByteTexts) {
    EXPECT_EQ(DailyObjective::formatBytes(999999), "999999 bytes");
    EXPECT_EQ(DailyObjective::formatBytes(1000000), "1 MB");
    // The unit is chosen before rounding: 999999999 is below a billion, so it stays in MB and
    // rounds up to 1000.
    EXPECT_EQ(DailyObjective::formatBytes(999999999), "1000 MB");
    EXPECT_EQ(DailyObjective::formatBytes(1000000000), "1.00 GB");
}
