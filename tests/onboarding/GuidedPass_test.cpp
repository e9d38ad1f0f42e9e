#include "../cleanup/CacheFixture.h"
#include "core/Formatters.h"
#include "core/UserDefaults.h"
#include "onboarding/GuidedPass.h"
#include "onboarding/GuidedPassFlow.h"
#include "onboarding/OnboardingService.h"
#include "onboarding/WelcomeFlow.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using kestrova::core::CacheItem;
using kestrova::core::ReclaimRank;
using kestrova::onboarding::GuidedPass;
using kestrova::onboarding::GuidedPassFlow;
using namespace kestrova::test;

namespace {

CacheItem item(const char* path, quint64 size, ReclaimRank rank) {
    CacheItem i;
    i.url = QUrl::fromLocalFile(path);
    i.name = QFileInfo(path).fileName();
    i.sizeBytes = size;
    i.verdict.rank = rank;
    return i;
}

QStringList paths(const QList<CacheItem>& items) {
    QStringList p;
    for (const CacheItem& i : items) p << i.url.path();
    return p;
}

} // namespace

TEST(GuidedPass, OffersOnlyWhatRebuildsAndRechecksAtTheMove) {
    const QList<CacheItem> items{item("/c/a", 10, ReclaimRank::rebuilds), item("/c/b", 5, ReclaimRank::holdsState),
                                 item("/c/c", 7, ReclaimRank::rebuilds), item("/c/d", 1, ReclaimRank::rebuildsSlowly)};
    const GuidedPass pass = GuidedPass::from(items);
    EXPECT_EQ(pass, (GuidedPass{{"/c/a", "/c/c"}, 17, 2}));
    EXPECT_EQ(GuidedPass::from({}), GuidedPass{});

    // Later: /c/a regraded, /c/c gone, a new rebuilding item that was never offered.
    const QList<CacheItem> later{item("/c/a", 10, ReclaimRank::rebuildsSlowly), item("/c/e", 3, ReclaimRank::rebuilds),
                                 item("/c/b", 5, ReclaimRank::holdsState)};
    EXPECT_TRUE(pass.offeredItems(later).isEmpty());
    EXPECT_EQ(paths(pass.offeredItems(items)), (QStringList{"/c/a", "/c/c"}));
}

class GuidedPassFlowTest : public CacheFixture {};

// A first run over a real cache home: one quiet scan, the offer, then a real move into the sandbox's
// trash of only the rebuilding items. Another cache grows while the move's rescan runs, as a busy
// temporary folder does: the freed figure is still what the move took out of the list.
TEST_F(GuidedPassFlowTest, ScansOnceOffersAndMovesIntoTheTrash) {
    const QString c = home + "/.cache";
    write(c + "/thumbnails/big.png", 30'000);
    write(c + "/fontconfig/x.cache-8", 20'000);
    write(c + "/keep/Cookies", 10);
    for (const char* n : {"thumbnails", "fontconfig", "keep"}) age(c + "/" + n, 3);
    write(home + "/Documents/untouched.txt", 10);
    int userScans = 0;
    manager.onScanCompleted = [&] { ++userScans; };

    GuidedPassFlow flow;
    EXPECT_EQ(flow.state(), "looking");
    flow.setCache(&manager);
    EXPECT_TRUE(manager.isScanning());
    EXPECT_EQ(flow.state(), "looking");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isScanning(); }, 120000));
    EXPECT_EQ(userScans, 0); // the quiet scan reports nothing

    ASSERT_EQ(flow.state(), "offer") << qPrintable(names(manager.items()).join(","));
    const GuidedPass pass = *flow.pass();
    QList<CacheItem> offered = pass.offeredItems(manager.items());
    ASSERT_FALSE(offered.isEmpty());
    for (const CacheItem& i : offered) EXPECT_EQ(i.verdict.rank, ReclaimRank::rebuilds);
    EXPECT_EQ(flow.heldBackText().isEmpty(), pass.heldBack == 0);

    // A second card over a known list starts no scan.
    GuidedPassFlow second;
    second.setCache(&manager);
    EXPECT_FALSE(manager.isScanning());
    EXPECT_EQ(second.pass(), flow.pass());

    quint64 offeredBytes = 0;
    for (const CacheItem& i : offered) offeredBytes += i.sizeBytes;
    const quint64 before = manager.totalBytes();
    QObject grower;
    QObject::connect(&manager, &kestrova::cleanup::CacheManager::isScanningChanged, &grower, [&] {
        if (manager.isScanning()) write(c + "/later/blob", 200'000); // a cache no offer holds
    });
    flow.move();
    EXPECT_TRUE(flow.working());
    flow.move(); // a second press while working does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.state() == "done"; }, 120000));
    EXPECT_FALSE(flow.working());
    EXPECT_EQ(*flow.freed(), offeredBytes);
    EXPECT_GT(*flow.freed(), 0u);
    EXPECT_GT(manager.totalBytes(), before); // the manager's total grew across the move
    for (const CacheItem& i : offered) EXPECT_FALSE(QFileInfo::exists(i.url.toLocalFile())) << qPrintable(i.name);
    EXPECT_TRUE(QFileInfo::exists(home + "/Documents/untouched.txt"));

    const QString trash = trashSandboxHome() + "/.local/share/Trash";
    for (const CacheItem& i : offered) {
        EXPECT_FALSE(QDir(trash + "/files").entryList({i.name + "*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
            << qPrintable(i.name);
        EXPECT_FALSE(QDir(trash + "/info").entryList({i.name + "*.trashinfo"}, QDir::Files).isEmpty())
            << qPrintable(i.name);
    }
    EXPECT_TRUE(flow.doneText().startsWith("Moved ")) << qPrintable(flow.doneText());
}

TEST_F(GuidedPassFlowTest, AnEmptyScanHasNothingToClear) {
    GuidedPassFlow flow;
    flow.setCache(&manager);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isScanning(); }, 120000));
    EXPECT_EQ(flow.state(), "nothing");
    EXPECT_EQ(flow.pass(), GuidedPass{});
    flow.move(); // nothing offered: the move still ends with what left the list, 0
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.state() == "done"; }, 120000));
    EXPECT_EQ(flow.freed(), 0u);
}

TEST(GuidedPassFlow, OfferWordsFollowTheCounts) {
    const struct {
        GuidedPass pass;
        QString offerPart;
        const char* heldBack;
    } cases[] = {
        {{{"/a"}, 1000, 0}, kestrova::core::formatBytes(1000) + " across 1 item that", ""},
        {{{"/a", "/b"}, 0, 1}, "across 2 items that", "1 more item could be cleared"},
        {{{"/a"}, 0, 3}, "across 1 item that", "3 more items could be cleared, but each needs a decision. "
                                                "They are waiting for you in Cache Cleaner."},
    };
    for (const auto& c : cases) {
        const QString offer = GuidedPassFlow::offerTextFor(c.pass);
        const QString held = GuidedPassFlow::heldBackTextFor(c.pass);
        EXPECT_TRUE(offer.startsWith("Kestrova found ") && offer.contains(c.offerPart)) << qPrintable(offer);
        if (*c.heldBack) EXPECT_TRUE(held.startsWith(c.heldBack)) << qPrintable(held);
        else EXPECT_TRUE(held.isEmpty()) << qPrintable(held);
    }
}
