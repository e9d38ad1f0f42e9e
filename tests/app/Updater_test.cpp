/*
 * Drives the update check against a loopback HTTP server that answers with a fixed status and
 * body. loopback() builds options that accept such a server, and check() runs one check to its end
 * and returns the outcome. The tests go from the rules for a feed's address, through services that
 * must stay idle, to the outcomes of complete checks. A stub has to outlive the check that reads
 * it.
 */
#include "app/UpdaterService.h"

#include "LoopbackHttpServer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kestrova::app::UpdaterService;
using Outcome = UpdaterService::Outcome;

namespace {

// Every request gets the same status and body.
using FeedStub = kestrova::test::LoopbackHttpServer;

QString feedUrl(const FeedStub& stub) { return stub.url(QStringLiteral("/feed.json")); }

UpdaterService::Options loopback(const QString& feed) {
    UpdaterService::Options o;
    o.feed = feed;
    o.currentVersion = "1.0.0";
    o.allowLoopbackHttpForTesting = true;
    // With no background interval, the checks expected are those a test starts itself; one of them
    // counts requests.
    o.backgroundIntervalSeconds = 0;
    return o;
}

Outcome check(UpdaterService& updater) {
    // The spy is in place before the check starts, so the signal can't be missed.
    QSignalSpy finished(&updater, &UpdaterService::checkFinished);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());  // one check at a time
    EXPECT_TRUE(finished.wait(5000));
    // The service must be ready again once the signal is out, whatever the outcome was.
    EXPECT_TRUE(updater.canCheckForUpdates());
    return updater.lastOutcome();
}

} // namespace

TEST(UpdaterService, FeedAddressRules) {
    struct Case {
        std::optional<QString> feed;
        bool usable;
    };
    // Schemes and hosts compare without regard to case, and "https:/feed.json" fails for want of a
    // host. Subdomains of example.com are refused with it, while for example.org and example.net
    // just the bare host is. Plain HTTP passes this check; isConfigured() is stricter, as a later
    // test shows.
    const Case cases[] = {
        {std::nullopt, false},
        {"https://updates.vond.app/feed.json", true},
        {"HTTPS://updates.vond.app/feed.json", true},
        {"HtTp://updates.vond.app/feed.json", true},
        {"file:///etc/feed.json", false},
        {"ftp://updates.vond.app/feed.json", false},
        {"https:/feed.json", false},
        {"updates.vond.app/feed.json", false},
        {"https://example.com/feed", false},
        {"https://EXAMPLE.com/feed", false},
        {"https://cdn.example.com/feed", false},
        {"https://example.org/feed", false},
        {"https://example.net/feed", false},
        {"https://cdn.example.org/feed", true},
        {"https://cdn.example.net/feed", true},
        {"not a url at all", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdaterService::isUsableFeed(c.feed), c.usable) << c.feed.value_or("(none)").toStdString();
    }
}

TEST(UpdaterService, UnconfiguredServiceIsInert) {
    UpdaterService::Options none;
    none.currentVersion = "1.0.0";
    UpdaterService updater(none, nullptr);
    EXPECT_FALSE(updater.isConfigured());
    EXPECT_FALSE(updater.canCheckForUpdates());
    QSignalSpy finished(&updater, &UpdaterService::checkFinished);
    updater.checkForUpdates();
    // Waits out the full 200 ms to show that an unconfigured service doesn't even report a
    // failure.
    EXPECT_FALSE(finished.wait(200));

    // The default build has no feed, so the program offers no update check.
    if (!UpdaterService::buildFeed()) {
        EXPECT_FALSE(UpdaterService().isConfigured());
    }
}

TEST(UpdaterService, PlainHttpIsRefusedOutsideTheTestOverride) {
    // The feed offers a valid newer version, so the address is the one thing left to refuse.
    FeedStub stub(200, R"({"version":"9.0","url":"https://vond.app/kestrova"})");
    UpdaterService::Options options = loopback(feedUrl(stub));
    options.allowLoopbackHttpForTesting = false;
    EXPECT_FALSE(UpdaterService(options, nullptr).isConfigured());
    // The override reaches loopback hosts only.
    EXPECT_FALSE(UpdaterService(loopback("http://updates.vond.app/feed.json"), nullptr).isConfigured());
}

TEST(UpdaterService, ReportsUpToDateNewerAndUnusableFeeds) {
    {
        FeedStub stub(200, R"({"version":"1.0.0","url":"https://vond.app/kestrova"})");
        UpdaterService updater(loopback(feedUrl(stub)), nullptr);
        ASSERT_TRUE(updater.isConfigured());
        EXPECT_TRUE(updater.canCheckForUpdates());
        EXPECT_EQ(check(updater), Outcome::upToDate);
        EXPECT_EQ(updater.statusText(), "You're up to date: Kestrova 1.0.0 is the newest version.");
        // One check makes exactly one request.
        EXPECT_EQ(stub.requestCount(), 1);
    }
    {
        FeedStub stub(200, R"({"version":"1.2.0","url":"https://vond.app/kestrova/1.2"})");
        UpdaterService updater(loopback(feedUrl(stub)), nullptr);
        EXPECT_EQ(check(updater), Outcome::updateAvailable);
        EXPECT_EQ(updater.availableVersion(), "1.2.0");
        EXPECT_EQ(updater.downloadPage(), QUrl("https://vond.app/kestrova/1.2"));
        EXPECT_EQ(updater.statusText(), "Kestrova 1.2.0 is available.");
    }
    // `why` is a part of the status text. The 404 row has valid JSON as its body, so the status
    // alone must fail it. The plain HTTP row shows that the loopback override covers the feed's
    // address and not the page it names.
    const struct {
        int status;
        const char* body;
        const char* why;
    } unusable[] = {
        {200, "<html>not json</html>", "the feed is not a JSON object"},
        {200, R"({"version":"soon","url":"https://vond.app"})", "is not a version number"},
        {200, R"({"url":"https://vond.app"})", "the feed names no version and page"},
        {200, R"({"version":"2.0","url":"ftp://vond.app/kestrova.tar"})", "the feed's page is not an HTTPS address"},
        {200, R"({"version":"2.0","url":"http://vond.app/kestrova"})", "the feed's page is not an HTTPS address"},
        {404, "{}", "The update check failed: "},
    };
    for (const auto& u : unusable) {
        FeedStub stub(u.status, u.body);
        UpdaterService updater(loopback(feedUrl(stub)), nullptr);
        EXPECT_EQ(check(updater), Outcome::failed) << u.body;
        EXPECT_TRUE(updater.statusText().startsWith("The update check failed: ")) << updater.statusText().toStdString();
        EXPECT_TRUE(updater.statusText().contains(QString::fromUtf8(u.why))) << updater.statusText().toStdString();
        // Holds for the rows with version 2.0 too: a newer version with an unusable page is not
        // offered.
        EXPECT_TRUE(updater.availableVersion().isEmpty());
    }
}
