/*
 * Checks the logic behind the startup items page without building any widgets. The first three
 * tests pass hand-made rows to functions in view:: and compare ids, counts, texts and row indexes.
 * The last test drives a StartupModel, whose scope lives in the shared UserDefaults, so it writes
 * to that store and has to clear its key afterwards.
 */
#include "cleanup/StartupViewModels.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

using namespace kestrova::cleanup;
using kestrova::core::LaunchItem;
using kestrova::core::LaunchItemOrigin;

namespace {
// The id doubles as the path of the source file, so a row built here has a file to show until a
// test resets its source.
LaunchItem item(const char* id, const char* label, const char* program, LaunchItemOrigin origin) {
    LaunchItem i;
    i.id = id;
    i.label = label;
    i.program = program;
    i.origin = origin;
    i.source = QUrl::fromLocalFile(id);
    return i;
}
QStringList ids(const QList<LaunchItem>& rows) {
    QStringList out;
    for (const LaunchItem& r : rows) out << r.id;
    return out;
}
} // namespace

TEST(StartupView, ScopeAndSearchFilterInManagerOrder) {
    // One row per origin, so the scope alone decides whether the third is shown. The label and
    // program texts differ, which tells a match on one from a match on the other.
    const QList<LaunchItem> items{item("/u/a", "mine.service", "/usr/bin/Backup", LaunchItemOrigin::user),
                                  item("/e/b", "corp", "/opt/corp/agent", LaunchItemOrigin::installed),
                                  item("/s/c", "ssh.service", "/usr/sbin/sshd", LaunchItemOrigin::system)};
    const struct {
        LaunchItemScope scope;
        const char* query;
        QStringList want;
    } cases[] = {
        {LaunchItemScope::yours, "", {"/u/a", "/e/b"}},
        {LaunchItemScope::all, "", {"/u/a", "/e/b", "/s/c"}},
        {LaunchItemScope::yours, "   ", {"/u/a", "/e/b"}},     // blanks are trimmed away
        {LaunchItemScope::all, "BACKUP", {"/u/a"}},           // program, case-insensitive
        {LaunchItemScope::all, " SSH.", {"/s/c"}},            // label
        {LaunchItemScope::yours, "sshd", {}},                 // only in the hidden scope
        {LaunchItemScope::all, "mine service", {}},           // the displayed name is not searched
    };
    for (const auto& c : cases) EXPECT_EQ(ids(view::filtered(items, c.scope, c.query)), c.want) << c.query;
}

TEST(StartupView, SummaryCountsRowsAndHiddenSystemServices) {
    // No entry exists for the installed origin, and a missing origin has to count as zero. Of the
    // 109 items counted here, the yours scope hides the 108 system ones.
    const QHash<LaunchItemOrigin, std::int64_t> counts{{LaunchItemOrigin::user, 1}, {LaunchItemOrigin::system, 108}};
    EXPECT_EQ(view::hiddenCount(counts, LaunchItemScope::yours), 108);
    EXPECT_EQ(view::hiddenCount(counts, LaunchItemScope::all), 0);
    EXPECT_EQ(view::hiddenCount({{LaunchItemOrigin::user, 1}}, LaunchItemScope::yours), 0);
    EXPECT_EQ(view::summary(1, 0), "1 item");
    EXPECT_EQ(view::summary(0, 0), "0 items");
    EXPECT_EQ(view::summary(6, 108), "6 items · 108 system services hidden");
    // An unknown stored text falls back to the yours scope instead of failing.
    EXPECT_EQ(launchItemScopeFromRaw("everything"), LaunchItemScope::yours);
    EXPECT_EQ(launchItemScopeFromRaw("all"), LaunchItemScope::all);
}

TEST(StartupView, MenuActsOnTheFirstSelectedRowInTableOrder) {
    QList<LaunchItem> rows{item("/a", "a", "", LaunchItemOrigin::user), item("/b", "b", "", LaunchItemOrigin::user),
                           item("/c", "c", "", LaunchItemOrigin::user)};
    // The selection names /c first, but rows are searched from the top: /b sits at index 1 and /c
    // at 2, so the answer is 1.
    EXPECT_EQ(view::menuTarget(rows, {"/c", "/b"}), 1);
    EXPECT_EQ(view::menuTarget(rows, {}), -1);
    EXPECT_EQ(view::menuTarget(rows, {"/gone"}), -1);
    rows[1].source.reset();
    EXPECT_EQ(view::menuTarget(rows, {"/b"}), -1); // no file to show
}

TEST(StartupView, EmptyStateQuotesTheQueryAsTyped) {
    StartupModel m;
    EXPECT_EQ(m.emptyHeadline(), "Nothing starts itself");
    m.setQuery("  ");
    EXPECT_EQ(m.emptyHeadline(), "No match");
    EXPECT_EQ(m.emptyMessage(), "No startup item matches “  ”. Switch to All to include the services the system runs for itself.");
    // The settings file holds it: a value stored there is what the page reads, and its choice goes there.
    auto& settings = kestrova::core::UserDefaults::standard();
    // The model reads the store at each call, so a value written behind its back shows at once.
    // The key is removed at the end because the store is shared by the whole process.
    settings.setValue("startupScope", "bogus");
    EXPECT_EQ(m.scopeRaw(), "yours");
    settings.setValue("startupScope", "all");
    EXPECT_EQ(m.scopeRaw(), "all");
    m.setScopeRaw("yours");
    EXPECT_EQ(settings.stringValue("startupScope"), QString("yours"));
    settings.remove("startupScope");
}
