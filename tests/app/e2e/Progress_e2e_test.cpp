// The real program keeps its progression record across runs.
#include "KestrovaRun.h"

#include <csignal>
#include <nlohmann/json.hpp>

namespace {

class ProgressRun : public KestrovaRun {
protected:
    QString profile() const { return home_.path() + "/data/Kestrova/rig-profile.json"; }

    // Runs the program until launching has finished and a save had time to happen, then quits it with
    // SIGTERM; true on a clean exit.
    bool runOnce() {
        // The profile lives under the test's home folder, so a second call in the same test finds
        // what the first one left there.
        QProcess* run = launch(environment());
        if (!waitUntilRunning(run)) return false;
        QTest::qWait(1500);
        ::kill(static_cast<pid_t>(run->processId()), SIGTERM);
        // A process that leaves SIGTERM to its default action dies by the signal and reports
        // CrashExit, so NormalExit with code 0 shows that the program handled it and shut itself
        // down.
        const bool ok = run->waitForFinished(10000) && run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
        if (!ok) ADD_FAILURE() << output(run).toStdString();
        return ok;
    }

    nlohmann::json stored() const {
        // With exceptions off, a missing or broken file gives a discarded value, which fails
        // is_object() instead of throwing.
        return nlohmann::json::parse(readAll(profile()).toStdString(), nullptr, false);
    }
};

} // namespace

TEST_F(ProgressRun, TheFirstLaunchOfADayIsPaidOnceAndKept) {
    ASSERT_TRUE(runOnce());
    nlohmann::json first = stored();
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["xp"], 15);
    EXPECT_EQ(first["stats"]["daysActive"], 1);
    EXPECT_EQ(first["stats"]["dayStreak"], 1);
    ASSERT_TRUE(first.contains("firstSeen") && first.contains("lastSeenDay"));

    ASSERT_TRUE(runOnce());
    const nlohmann::json second = stored();
    // A second payment would show here as 30, and a second active day as 2 below.
    EXPECT_EQ(second["xp"], 15);
    EXPECT_EQ(second["stats"]["daysActive"], 1);
    EXPECT_EQ(second["firstSeen"], first["firstSeen"]);
}

TEST_F(ProgressRun, ADamagedRecordIsKeptAsideAndAFreshOneWritten) {
    ASSERT_TRUE(kestrova::test::writeFile(profile(), "{\"xp\": 4200, \"stats\": {"));
    ASSERT_TRUE(runOnce());
    const QStringList aside =
        QDir(home_.path() + "/data/Kestrova").entryList({"rig-profile.json.corrupt*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(home_.path() + "/data/Kestrova/" + aside.front()), "{\"xp\": 4200, \"stats\": {");
    // This is the first-launch award alone: nothing is salvaged from the damaged text, which would
    // have given 4215.
    EXPECT_EQ(stored()["xp"], 15);
    EXPECT_TRUE(readAll(diagnostics() + "/errors.log").contains("kept as " + aside.front().toUtf8()));
}
