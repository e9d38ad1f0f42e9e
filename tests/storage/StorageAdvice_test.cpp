// The storage advice providers over real folders with an injected size table (du counts blocks, so
// boundaries need exact figures), and once with the real du.
#include "core/Formatters.h"
#include "platform/Port.h"
#include "platform/fake/FakeStorageVolume.h"
#include "storage/StorageAdvice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/time.h>

using namespace kestrova::storage;
using kestrova::core::Advice;
using kestrova::core::AdviceAction;
using kestrova::core::DiskUsageTable;
using kestrova::core::ReclaimRank;

namespace {

// Runs the event loop while it waits, so a future whose completion is delivered through this
// thread can finish. A timeout after 60 seconds records a failure but does not leave the function,
// and result() then blocks until the future has a result.
std::optional<Advice> wait(QFuture<std::optional<Advice>> f) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 60000));
    return f.result();
}

// Creates the missing parent folders first, then replaces whatever the file held. A failed open
// ends only this helper, not the calling test.
void touch(const QString& path, QByteArray contents = {}, std::optional<QDateTime> modified = std::nullopt) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
    f.close();
    // The times are set after close(), because writing the contents would otherwise move the
    // modification time to now. Both access and modification time get the same value, in whole
    // seconds.
    if (modified) {
        const struct timeval t[2] = {{modified->toSecsSinceEpoch(), 0}, {modified->toSecsSinceEpoch(), 0}};
        ::utimes(QFile::encodeName(path).constData(), t);
    }
}

// Answers from a table and records what was asked.
struct Sizes {
    DiskUsageTable table;
    // Held by shared pointer so that the function returned by measure() and this object append to
    // and read the same list; a plain member would be copied into the lambda and the test would
    // see no calls.
    std::shared_ptr<QList<QStringList>> asked = std::make_shared<QList<QStringList>>();
    // The lambda owns a copy of the table as it stands at this call, so rows must be inserted
    // before measure() is called. Owning its data also lets a test call measure() on a temporary
    // Sizes.
    AdviceMeasure measure() const {
        return [table = table, asked = asked](const QStringList& paths) {
            asked->append(paths);
            // The whole table comes back whatever paths were asked for, in a future that is
            // already finished. A path without a row is therefore how a test expresses an item
            // that could not be measured.
            return QtFuture::makeReadyFuture(table);
        };
    }
};

} // namespace

// Pairs each provider with sizes on both sides of its limit. The files on disk only make the
// listings non-empty; the sizes come from the table.
TEST(StorageAdvice, ThresholdsAtTheirBoundaries) {
    QTemporaryDir root;
    const QString downloads = root.path() + "/Downloads", derived = root.path() + "/DerivedData",
                  trash = root.path() + "/Trash", backups = root.path() + "/Backup";
    touch(downloads + "/a.iso");
    touch(derived + "/Build/x");
    touch(trash + "/files/old.txt");
    touch(backups + "/one/Manifest.db");
    touch(backups + "/two/Manifest.db");
    struct Case {
        const char* what;
        std::function<QFuture<std::optional<Advice>>(AdviceMeasure)> provider;
        DiskUsageTable sizes;
        bool advises;
    };
    // The limits differ in kind. A download counts from exactly 50 MiB (50 × 1048576 = 52428800),
    // while the Trash must exceed that figure and the build cache must exceed 200 MiB (209715200).
    // Backups are added up: 524288000 alone stays silent, and a second backup of 1 byte takes the
    // sum to 524288001 and triggers the advice.
    const Case cases[] = {
        {"download below", [&](AdviceMeasure m) { return downloadsAdvice(downloads, m); }, {{downloads + "/a.iso", 52428799}}, false},
        {"download at 50 MiB", [&](AdviceMeasure m) { return downloadsAdvice(downloads, m); }, {{downloads + "/a.iso", 52428800}}, true},
        {"download unmeasured", [&](AdviceMeasure m) { return downloadsAdvice(downloads, m); }, {}, false},
        {"trash at 50 MiB", [&](AdviceMeasure m) { return trashAdvice(trash, m); }, {{trash, 52428800}}, false},
        {"trash one more", [&](AdviceMeasure m) { return trashAdvice(trash, m); }, {{trash, 52428801}}, true},
        {"derived at 200 MiB", [&](AdviceMeasure m) { return derivedDataAdvice(derived, m); }, {{derived, 209715200}}, false},
        {"derived one more", [&](AdviceMeasure m) { return derivedDataAdvice(derived, m); }, {{derived, 209715201}}, true},
        {"backups one less", [&](AdviceMeasure m) { return deviceBackupsAdvice(backups, m); },
         {{backups + "/one", 524288000}}, false},
        {"backups summed", [&](AdviceMeasure m) { return deviceBackupsAdvice(backups, m); },
         {{backups + "/one", 524288000}, {backups + "/two", 1}}, true},
    };
    for (const Case& c : cases) {
        Sizes sizes{c.sizes};
        EXPECT_EQ(wait(c.provider(sizes.measure())).has_value(), c.advises) << c.what;
        // Holds for the two backups as well: their paths must go into one request, not one request
        // each.
        EXPECT_EQ(sizes.asked->size(), 1) << c.what << ": one measurement per provider";
    }
}

TEST(StorageAdvice, NineDownloadsCountAllButListTheEightLargest) {
    QTemporaryDir root;
    const QString folder = root.path() + "/Downloads";
    Sizes sizes;
    std::uint64_t total = 0;
    for (int i = 1; i <= 9; ++i) {
        const QString path = folder + QString("/item-%1.deb").arg(i);
        touch(path);
        // The sizes run from 60000001 to 60000009, all different, so the order by size is
        // unambiguous: item-9 comes first and item-1 is the one that drops off the list of eight.
        // The total is 540000045.
        sizes.table.insert(path, 60000000ull + i);
        total += 60000000ull + i;
    }
    // At 100 bytes this visible file is far below the limit, so it must not raise the count to
    // ten.
    touch(folder + "/small.txt");
    sizes.table.insert(folder + "/small.txt", 100);
    // Large enough to head the list if it were considered, so it would change the count, the total
    // and the first row.
    touch(folder + "/.hidden-huge");
    sizes.table.insert(folder + "/.hidden-huge", 900000000);

    const auto advice = wait(downloadsAdvice(folder, sizes.measure()));
    ASSERT_TRUE(advice);
    EXPECT_FALSE(sizes.asked->first().contains(folder + "/.hidden-huge")) << "hidden items are not listed";
    EXPECT_EQ(advice->id, "storage.downloads");
    EXPECT_EQ(advice->detail, "9 items of 50 MB or more, " + kestrova::core::formatBytes(total) +
                                  " in all. Installers and disk images are usually safe to trash once the app is "
                                  "installed; anything trashed can be restored.");
    // The impact covers all nine items, 540000045 bytes, not just the eight that have rows.
    EXPECT_EQ(advice->impactBytes, total);
    // Stops the test here on a wrong count, because first() and last() below need a non-empty
    // list.
    ASSERT_EQ(advice->rows.size(), 8);
    EXPECT_EQ(advice->rows.first().title, "item-9.deb");
    EXPECT_EQ(advice->rows.last().title, "item-2.deb");
    EXPECT_EQ(advice->buttons.first().action, AdviceAction::reveal(QUrl::fromLocalFile(folder)));
    const auto& row = advice->rows.first();
    EXPECT_EQ(row.id, folder + "/item-9.deb");
    ASSERT_EQ(row.buttons.size(), 2);
    EXPECT_EQ(row.buttons[0].label, "Move to Trash");
    EXPECT_EQ(row.buttons[0].action, AdviceAction::trash({QUrl::fromLocalFile(folder + "/item-9.deb")}));
    EXPECT_EQ(row.verdict->rank, ReclaimRank::holdsState);
}

TEST(StorageAdvice, SingularTextsAndDownloadAges) {
    QTemporaryDir root;
    const QString downloads = root.path() + "/Downloads", backups = root.path() + "/Backup";
    const QDateTime now = QDateTime::currentDateTime();
    // Three hours is less than a day, and the row is expected to say today instead of giving an
    // age.
    touch(downloads + "/fresh.iso", {}, now.addSecs(-3 * 3600));
    const auto one = wait(downloadsAdvice(downloads, Sizes{{{downloads + "/fresh.iso", 52428800}}}.measure()));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->detail.startsWith("1 item of 50 MB or more, ")) << one->detail.toStdString();
    EXPECT_EQ(one->rows.first().subtitle, "Downloaded today");

    const QDateTime old = now.addDays(-3);
    // The expected age comes from the same formatter, so this checks the words around the age and
    // not how the age itself is written.
    EXPECT_EQ(downloadedPhrase(old), "Downloaded " + kestrova::core::formatAgeInDays(old) + " ago");
    // Without a date the row has no subtitle at all, rather than an empty one.
    EXPECT_EQ(downloadItemRow(QUrl::fromLocalFile("/d/x"), 1, std::nullopt).subtitle, std::nullopt);

    touch(backups + "/only/Manifest.db");
    const auto backup = wait(deviceBackupsAdvice(backups, Sizes{{{backups + "/only", 600000000}}}.measure()));
    ASSERT_TRUE(backup);
    EXPECT_TRUE(backup->detail.startsWith("1 iPhone/iPad backup stored locally.")) << backup->detail.toStdString();
    EXPECT_EQ(backup->verdict->rank, ReclaimRank::protected_);
}

// Both folders hold nothing but a hidden name, and both sizes are above their limits (60000000
// over 52428800, 900000000 over 209715200). The listing alone therefore decides the outcome.
TEST(StorageAdvice, HiddenNamesCountForTheTrashButNotForBuildCaches) {
    QTemporaryDir root;
    const QString trash = root.path() + "/Trash", derived = root.path() + "/DerivedData";
    touch(trash + "/files/.only-hidden");
    touch(derived + "/.only-hidden");
    const auto t = wait(trashAdvice(trash, Sizes{{{trash, 60000000}}}.measure()));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "The Trash is holding " + kestrova::core::formatBytes(60000000));
    EXPECT_EQ(t->buttons.first().label, "Show Trash in File Manager");
    EXPECT_EQ(t->buttons.first().action, AdviceAction::reveal(QUrl::fromLocalFile(trash)));
    Sizes derivedSizes{{{derived, 900000000}}};
    EXPECT_FALSE(wait(derivedDataAdvice(derived, derivedSizes.measure())));
    // The listing has to come before the measurement, so that an empty folder costs no du run.
    EXPECT_TRUE(derivedSizes.asked->isEmpty()) << "an empty listing measures nothing";
}

TEST(StorageAdvice, MissingUnreadableOrEmptyFoldersGiveNothing) {
    QTemporaryDir root;
    const QString locked = root.path() + "/Locked", empty = root.path() + "/Empty", file = root.path() + "/file";
    touch(locked + "/big.iso");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QDir().mkpath(empty);
    touch(file);
    // Gives the locked folder, its file and the empty folder sizes far above every limit, so for
    // them a missing advice cannot be put down to a small size.
    const Sizes everything{{{locked + "/big.iso", 900000000}, {locked, 900000000}, {empty, 900000000}}};
    QList<std::optional<QString>> folders{std::nullopt, root.path() + "/missing", empty, file};
    // Root reads every folder, so the unreadable case runs only for other users.
    if (QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) folders << locked;
    for (const std::optional<QString>& folder : folders) {
        EXPECT_FALSE(wait(downloadsAdvice(folder, everything.measure()))) << folder.value_or("none").toStdString();
        EXPECT_FALSE(wait(trashAdvice(folder, everything.measure()))) << folder.value_or("none").toStdString();
    }
    // Gives the owner access again so that QTemporaryDir can remove the folder and its file when
    // it goes out of scope.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(StorageAdvice, TheSessionTrashMeasuredWithTheRealDu) {
    QTemporaryDir root;
    // Only the home and the data folder are filled in. The Trash path is derived from the data
    // folder, and Downloads, which was left unset, comes out as no folder.
    auto folders = std::make_shared<kestrova::platform::fake::FakeUserFolders>();
    folders->set.home = root.path();
    folders->set.dataHome = root.path() + "/.local/share";
    kestrova::platform::ScopedPort<kestrova::platform::UserFolders> scoped(folders);
    const StorageAdviceFolders where = StorageAdviceFolders::current();
    EXPECT_EQ(where.trash, root.path() + "/.local/share/Trash");
    EXPECT_EQ(where.downloads, std::nullopt);
    EXPECT_EQ(where.derivedData, std::nullopt) << "Linux has no build-cache folder to advise on";
    EXPECT_EQ(where.backups, std::nullopt);

    // Real bytes, because du measures here instead of a table: 60 MiB leaves a margin of 10 MiB
    // over the limit.
    touch(*where.trash + "/files/movie.mkv", QByteArray(60 * 1024 * 1024, 'x'));
    touch(*where.trash + "/info/movie.mkv.trashinfo", "[Trash Info]\n");
    // Called without arguments, the provider takes its folder from the scoped user folders and
    // does its own measuring.
    const auto advice = wait(trashAdvice());
    ASSERT_TRUE(advice);
    // A lower bound, since du counts blocks and the small info file adds to the sum.
    EXPECT_GE(*advice->impactBytes, 60u * 1024 * 1024);
    EXPECT_FALSE(wait(derivedDataAdvice()));
    EXPECT_FALSE(wait(deviceBackupsAdvice()));
    EXPECT_FALSE(wait(downloadsAdvice()));
}
