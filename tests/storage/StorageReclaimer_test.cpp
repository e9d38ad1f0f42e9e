/*
 * Takes a StorageReclaimer through its cycle: begin() lists and grades the children of a location,
 * trash() moves chosen entries, and a message, a result and a callback report the outcome. Both
 * calls return futures, and a test waits for the listing before it passes entries on. FakeTrash
 * records the moves in part of the tests, while two drop that port and send files through GIO into
 * a sandboxed home. The last test adds the sheet model on top and follows a file name that is not
 * valid UTF-8 all the way.
 */
#include "TrashSandbox.h"
#include "TestEnv.h"
#include "core/Formatters.h"
#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeTrash.h"
#include "storage/StorageReclaimSheetModel.h"
#include "storage/StorageReclaimer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;
using kestrova::platform::AppPaths;
using kestrova::platform::ScopedPort;
using kestrova::platform::Trash;
using kestrova::platform::UserIdentity;
using kestrova::platform::fake::FakeAppPaths;
using kestrova::platform::fake::FakeTrash;
using kestrova::platform::fake::FakeUserIdentity;

namespace {

// A failed ASSERT returns from this helper only, so the test itself carries on.
void write(const QString& path, int bytes) {
    ASSERT_TRUE(kestrova::test::writeFile(path, QByteArray(bytes, 'x')));
}

// Processes events until the future finishes, since the reclaimer's state changes arrive through
// the event loop.
void await(const QFuture<void>& f) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 60000));
}

// Label and reason are the same for any path, and the reason is compared in the listing test. The
// method is trashContents because a pass moves nothing under another one.
StorageLocation located(const QString& path, ReclaimRank rank = ReclaimRank::rebuilds) {
    return {path, QStringLiteral("Downloads"), StorageCategory::userData, rank, QStringLiteral("Your downloads."),
            ReclaimMethod::trashContents()};
}

// The scoped ports are optionals so that SetUp can fill them once the folder is known, and so that
// a test can drop a single one, as those using the real Trash do.
class StorageReclaimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = kestrova::test::trashSandboxFolder(QStringLiteral("reclaimer"));
        folder = home + "/Downloads";
        auto p = std::make_shared<FakeAppPaths>(home);
        p->executable = home + "/opt/bin/kestrova";
        paths.emplace(p);
        // An ordinary user id. With 0 every entry is refused, which one of the tests sets up for
        // itself.
        user.emplace(std::make_shared<FakeUserIdentity>(1000));
        trashPort.emplace(trash);
    }
    QString home;
    QString folder;
    std::shared_ptr<FakeTrash> trash = std::make_shared<FakeTrash>();
    std::optional<ScopedPort<AppPaths>> paths;
    std::optional<ScopedPort<UserIdentity>> user;
    std::optional<ScopedPort<Trash>> trashPort;
};

TEST_F(StorageReclaimerTest, ListsChildrenLargestFirstWithHiddenOnesAndTheLocationFloor) {
    // Sizes are far enough apart that rounding to disk blocks cannot change the order: box about
    // 200 KB, .hidden 50 KB, small.bin 9 KB, and empty last.
    write(folder + "/small.bin", 9000);
    write(folder + "/.hidden", 50'000);
    write(folder + "/box/one", 200'000);
    write(folder + "/box/.two", 10);
    QDir().mkpath(folder + "/empty");

    StorageReclaimer r;
    await(r.begin(located(folder, ReclaimRank::holdsState)));
    ASSERT_EQ(r.entries().size(), 4);
    EXPECT_EQ(r.entries()[0].name, "box");
    EXPECT_EQ(r.entries()[1].name, ".hidden");
    EXPECT_EQ(r.entries()[2].name, "small.bin");
    // The hidden file .two counts as a child.
    EXPECT_EQ(r.entries()[0].childCount, 2);
    EXPECT_TRUE(r.entries()[0].isDirectory);
    EXPECT_EQ(r.entries()[2].childCount, 0);
    // A lower bound, because the size also includes what the folder and its blocks take up on
    // disk.
    EXPECT_GE(r.entries()[0].sizeBytes, 200'000u);
    EXPECT_TRUE(r.entries()[2].modificationDate.has_value());
    // Nothing grades below the location's own rank, and its reason replaces a lower one.
    for (const ReclaimEntry& e : r.entries()) {
        EXPECT_EQ(e.verdict.rank, ReclaimRank::holdsState) << qPrintable(e.name);
        EXPECT_EQ(e.verdict.reason, "Your downloads.");
        EXPECT_EQ(e.id(), folder + "/" + e.name);
    }
    EXPECT_FALSE(r.isScanning());

    // A folder that does not exist ends as an empty list, and the future still finishes.
    StorageReclaimer missing;
    await(missing.begin(located(home + "/nowhere")));
    EXPECT_TRUE(missing.entries().isEmpty());
}

TEST_F(StorageReclaimerTest, AStaleListingIsDropped) {
    write(folder + "/a/file", 100);
    write(home + "/Other/b", 100);
    StorageReclaimer r;
    const QFuture<void> first = r.begin(located(folder));
    // Starting again before the first listing has arrived makes that one stale. Both futures
    // finish, but only the second may fill the entries.
    const QFuture<void> second = r.begin(located(home + "/Other"));
    await(first);
    await(second);
    ASSERT_EQ(r.entries().size(), 1);
    EXPECT_EQ(r.entries()[0].name, "b");

    const QFuture<void> third = r.begin(located(folder));
    // reset() ends the scanning state at once without waiting for the listing, and the late result
    // must not bring back entries or location.
    r.reset();
    EXPECT_FALSE(r.isScanning());
    await(third);
    EXPECT_TRUE(r.entries().isEmpty());
    EXPECT_FALSE(r.location().has_value());
}

TEST_F(StorageReclaimerTest, ATrashPassMovesRefusesAndReports) {
    write(folder + "/a.bin", 4000);
    write(folder + "/b.bin", 1000);
    write(folder + "/locked.bin", 10);
    for (const char* name : {"Cookies", "History", "Bookmarks", "Preferences"}) write(folder + "/" + name, 10);
    // The fake refuses this one file with the given text, which has to turn up in the message.
    trash->failures.insert(folder + "/locked.bin", "Permission denied");

    StorageReclaimer r;
    std::optional<std::pair<quint64, qint64>> told;
    r.onReclaimed = [&](quint64 b, qint64 n) { told = {b, n}; };
    await(r.begin(located(folder)));
    QList<ReclaimEntry> chosen;
    quint64 bytes = 0;
    for (const ReclaimEntry& e : r.entries()) {
        // The browser data names grade protected now, whatever the entry carries.
        ReclaimEntry stale = e;
        stale.verdict.rank = ReclaimRank::rebuilds;
        chosen << stale;
        // Only the files that are really moved count towards the expected total.
        if (e.name == "a.bin" || e.name == "b.bin") bytes += e.sizeBytes;
    }
    // The sheet hands over its own order; the refused names are kept in it.
    std::stable_sort(chosen.begin(), chosen.end(), [](const ReclaimEntry& x, const ReclaimEntry& y) {
        return x.name < y.name;
    });
    const QFuture<void> pass = r.trash(chosen);
    EXPECT_TRUE(r.isTrashing());
    await(pass);
    EXPECT_FALSE(r.isTrashing());

    // locked.bin is in the list because the move was attempted; the four refused names never
    // reached the Trash port.
    EXPECT_EQ(trash->movedPaths(), (QStringList{folder + "/a.bin", folder + "/b.bin", folder + "/locked.bin"}));
    // The message names the first three refused items and shortens the rest to an ellipsis, while
    // the count still says 4. A failure is given with its own reason and is not counted as
    // refused.
    EXPECT_EQ(r.lastMessageText(),
              "Moved 2 items (" + kestrova::core::formatBytes(bytes) +
                  ") to the Trash. Refused 4: Bookmarks, Cookies, History…. Failed: locked.bin: Permission denied");
    ASSERT_TRUE(told);
    // Bytes and count cover the two files that moved, not what was asked for.
    EXPECT_EQ(told->first, bytes);
    EXPECT_EQ(told->second, 2);
    EXPECT_TRUE(r.trashedAnything());
    EXPECT_EQ(r.lastResult().label(), "Space reclaimed");
    EXPECT_EQ(r.lastResult().detailText(), "2 items moved to the Trash");
    EXPECT_EQ(r.lastResult().tier(), kestrova::ui::ActionTier::payoff);
}

TEST_F(StorageReclaimerTest, NothingMovesForTheSuperuserOrWhereTheMethodIsNotTrash) {
    write(folder + "/a.bin", 10);
    StorageReclaimer r;
    await(r.begin(located(folder)));
    {
        // User id 0 applies inside this block only; afterwards the fixture's ordinary user is
        // back, so the second half is not refused for the same reason.
        ScopedPort<UserIdentity> root(std::make_shared<FakeUserIdentity>(0));
        await(r.trash(r.entries()));
    }
    EXPECT_EQ(r.lastMessageText(), "Moved 0 items (" + kestrova::core::formatBytes(0) + ") to the Trash. Refused 1: a.bin.");
    EXPECT_FALSE(r.trashedAnything());
    // A pass that moved nothing leaves no result to show.
    EXPECT_FALSE(r.lastResult().isValid());

    StorageLocation review = located(folder);
    // The same folder and file as before, with only the method changed.
    review.method = ReclaimMethod::review();
    await(r.begin(review));
    await(r.trash(r.entries()));
    // Covers both attempts, as the fake has recorded since the start of the test.
    EXPECT_TRUE(trash->movedPaths().isEmpty());
}

// The whole road with GIO: listed, guarded, moved into the sandbox home's trash, listed again.
TEST_F(StorageReclaimerTest, ARealTrashPassEmptiesTheRow) {
    write(folder + "/old.iso", 20'000);
    // Takes the fake away before the pass, so the move goes through the real Trash.
    trashPort.reset();
    kestrova::test::trashSandboxHome();
    StorageReclaimer r;
    await(r.begin(located(folder)));
    ASSERT_EQ(r.entries().size(), 1);
    await(r.trash(r.entries()));
    EXPECT_TRUE(r.lastMessageText().startsWith("Moved 1 item (")) << qPrintable(r.lastMessageText());
    // begin() is not called again here: the pass renews the listing itself.
    EXPECT_TRUE(r.entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/old.iso"));
    // The freedesktop Trash writes one .trashinfo file for each item, so finding it shows that the
    // file was moved there and not deleted.
    const QString trashInfo = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/info";
    EXPECT_FALSE(QDir(trashInfo).entryList({"old*.trashinfo"}, QDir::Files).isEmpty());
}

// Covers the singular form and the case without refusals or failures, where those sentences are
// left out.
TEST(StorageReclaimerMessage, OneItemAndNothing) {
    ReclaimTally one;
    one.count = 1;
    one.bytes = 5;
    EXPECT_EQ(StorageReclaimer::messageFor(one), "Moved 1 item (" + kestrova::core::formatBytes(5) + ") to the Trash.");
    ReclaimTally refused;
    // Exactly three names still fit without an ellipsis.
    refused.refused = {"a", "b", "c"};
    EXPECT_EQ(StorageReclaimer::messageFor(refused),
              "Moved 0 items (" + kestrova::core::formatBytes(0) + ") to the Trash. Refused 3: a, b, c.");
}

} // namespace

// A name that is not UTF-8 keeps its real size into the review sheet, and the sheet's move takes it to
// the freedesktop Trash through GIO.
TEST_F(StorageReclaimerTest, ANameThatIsNotUtf8SurvivesIntoTheSheetAndMoves) {
    // The bytes FF and FE cannot occur in UTF-8, so the path is built from bytes and the file
    // created with open(2); a QString could not carry the name unchanged.
    const QByteArray bad = QFile::encodeName(folder) + "/bad-\xff\xfe.cache";
    ASSERT_TRUE(QDir().mkpath(folder));
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray body(70'000, 'x');
    ASSERT_EQ(::write(fd, body.constData(), body.size()), body.size());
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::lstat(bad.constData(), &st), 0);
    // st_blocks counts units of 512 bytes, so this is the space taken on disk, not the 70000 bytes
    // of content.
    const quint64 onDisk = quint64(st.st_blocks) * 512;

    trashPort.reset();
    kestrova::test::trashSandboxHome();
    StorageReclaimer r;
    await(r.begin(located(folder)));
    ASSERT_EQ(r.entries().size(), 1);
    EXPECT_EQ(r.entries()[0].sizeBytes, onDisk);
    // Each invalid byte is shown as one replacement character, U+FFFD. The displayed name
    // therefore no longer leads back to the file, and the entry has to be found by other means.
    EXPECT_EQ(r.entries()[0].name, QString::fromUtf8("bad-\xef\xbf\xbd\xef\xbf\xbd.cache"));

    StorageReclaimSheetModel sheet;
    sheet.setReclaimer(&r);
    ASSERT_EQ(sheet.rows()->rowCount(), 1);
    const QModelIndex row = sheet.rows()->index(0);
    EXPECT_EQ(row.data(ReclaimEntryRows::SizeText).toString(), kestrova::core::formatBytes(onDisk));
    // Selects by the id the row hands out, the way the sheet does, without rebuilding it from the
    // name.
    sheet.setSelected(row.data(ReclaimEntryRows::EntryId).toString(), true);
    ASSERT_TRUE(sheet.canTrash());
    sheet.confirmTrash();
    // confirmTrash() returns no future, so the end of the pass is read from the reclaimer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.isTrashing(); }, 60000));
    EXPECT_TRUE(r.lastMessageText().startsWith("Moved 1 item (")) << qPrintable(r.lastMessageText());
    // Asks for the original bytes, as a lookup by the displayed name would fail even if the file
    // were still there.
    EXPECT_NE(::lstat(bad.constData(), &st), 0);
    bool infoNamesIt = false;
    const auto infos = kestrova::platform::listDirectory(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/info", true);
    ASSERT_TRUE(infos.has_value());
    for (const auto& e : *infos) {
        // The info file is named after the item, so it is opened by its bytes too.
        QFile info;
        // nativePath turns the listed path back into the bytes on disk.
        const int fd = ::open(kestrova::platform::nativePath(e.path).constData(), O_RDONLY);
        // AutoCloseHandle passes the descriptor to the QFile, which closes it at the end of each
        // turn. The Trash records the original path percent-encoded, so the two bytes appear as
        // %FF%FE.
        if (fd >= 0 && info.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            infoNamesIt = infoNamesIt || info.readAll().contains("/bad-%FF%FE.cache");
    }
    EXPECT_TRUE(infoNamesIt);
}
