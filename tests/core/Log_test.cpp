/*
 * Checks the text, level and category of log events by swapping in a Qt message handler that
 * stores what it gets. The handler is a plain function, so it reaches the living LogCapture
 * through a file-level pointer that the capture sets and clears. Tests create a capture, trigger
 * events, then compare the stored lines by position.
 */
#include "core/Log.h"
#include "core/Navigation.h"

#include <QList>
#include <gtest/gtest.h>

using namespace kestrova::core;

namespace {

struct Captured {
    QtMsgType type;
    QString category;
    QString message;
};
// Qt's handler type has no room for a context argument, hence this pointer. It is null while no
// LogCapture lives.
QList<Captured>* captured = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Drops messages that arrive after the handler is installed but before the pointer is set.
    if (captured) captured->append({type, QString::fromUtf8(context.category), message});
}

// Collects what the log receives while it lives.
class LogCapture {
public:
    LogCapture() : previous_(qInstallMessageHandler(capture)) { captured = &lines; }
    // Qt gets its earlier handler back before the pointer is cleared, and both happen before lines
    // is destroyed. Captures must not be nested: the inner one would leave the pointer null for
    // the outer one.
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        captured = nullptr;
    }
    QList<Captured> lines;

private:
    QtMessageHandler previous_;
};

} // namespace

TEST(Log, CategoriesLiveUnderTheProgramsName) {
    EXPECT_STREQ(Log::storage().categoryName(), "com.vond.Kestrova.storage");
    EXPECT_STREQ(Log::fleet().categoryName(), "com.vond.Kestrova.fleet");
    EXPECT_STREQ(Log::ledger().categoryName(), "com.vond.Kestrova.ledger");
    EXPECT_STREQ(Log::rig().categoryName(), "com.vond.Kestrova.rig");
    EXPECT_STREQ(Log::shell().categoryName(), "com.vond.Kestrova.shell");
    EXPECT_STREQ(Log::health().categoryName(), "com.vond.Kestrova.health");
    // Compares addresses, not names: two calls have to give the very same object.
    EXPECT_EQ(&Log::shell(), &Log::shell()); // one shared handle
}

TEST(Log, EventsKeepTheirWordingLevelAndPrivacy) {
    LogCapture log;
    logShellTimedOut(QStringLiteral("/usr/bin/du %1"), 90);
    logDiskUsageFailed(3, QStringLiteral("exit 1"));
    logFleetListenerOpenFailed(51842, QStringLiteral("address in use"));
    logTranscriptFolderUnreadable(QStringLiteral("/home/ada/secret-project"));
    logRigProfileWriteFailed(QStringLiteral("/home/ada/.local/share/Kestrova/rig-profile.json"));
    logRigBestCompositeCorrected();
    logHealthUnwell(42, 2.5, 3);
    logMetricHistorySaveFailed();

    // One line for each of the eight calls above, in call order, so l[4] belongs to the fifth
    // call. A wrong count ends the test before an index can run past the list.
    ASSERT_EQ(log.lines.size(), 8);
    const auto& l = log.lines;
    // A command text holding "%1" is written as it stands.
    EXPECT_EQ(l[0].message, QStringLiteral("/usr/bin/du %1 timed out after 90s"));
    EXPECT_EQ(l[0].category, QStringLiteral("com.vond.Kestrova.shell"));
    EXPECT_EQ(l[0].type, QtCriticalMsg);
    EXPECT_EQ(l[1].message, QStringLiteral("du failed for 3 path(s): exit 1"));
    EXPECT_EQ(l[2].message, QStringLiteral("listener could not open on port 51842: address in use"));
    EXPECT_EQ(l[2].category, QStringLiteral("com.vond.Kestrova.fleet"));
    // Folder and file names never reach the log.
    EXPECT_EQ(l[3].message,
              QStringLiteral("transcript folder is not readable — check its file permissions: <private>"));
    EXPECT_EQ(l[4].message, QStringLiteral("could not write the profile to <private>"));
    EXPECT_EQ(l[5].type, QtInfoMsg);
    EXPECT_EQ(l[5].category, QStringLiteral("com.vond.Kestrova.rig"));
    // The stall is printed with six decimals, so 2.5 reads 2.500000.
    EXPECT_EQ(l[6].message, QStringLiteral("unwell: threads=42 stall=2.500000s state=3"));
    EXPECT_EQ(l[6].category, QStringLiteral("com.vond.Kestrova.health"));
    EXPECT_EQ(l[7].category, QStringLiteral("com.vond.Kestrova.storage"));
}

// A view asking for a section that does not exist keeps the dashboard where it is, and says so.
TEST(Log, AnUnknownSectionIsLoggedAndIgnored) {
    Navigation navigation({"rig", "cache"});
    int changes = 0;
    QObject::connect(&navigation, &Navigation::selectionChanged, [&] { ++changes; });
    // Starts after the Navigation is built, so the count below covers only the two selections.
    LogCapture log;
    navigation.setSelectionName("cache");
    navigation.setSelectionName("caches");
    EXPECT_EQ(navigation.selectionName(), "cache");
    // Moving to cache signals once, and the refused caches adds no signal.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0].message, QStringLiteral("no section is named caches"));
    EXPECT_EQ(log.lines[0].category, QStringLiteral("com.vond.Kestrova.shell"));
}
