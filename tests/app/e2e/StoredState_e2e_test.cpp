// The real program over stored state it cannot use: it starts, keeps running and quits cleanly.
#include "KestrovaRun.h"

#include "app/LegalService.h"
#include "app/UserSettings.h"

#include <QStringList>
#include <csignal>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using kestrova::app::UserSetting;

// Two wrong shapes for each stored type: text or an object where a flag, number or text belongs, a
// number where a date belongs, and blobs whose fields have the wrong types.
json wrongValue(const UserSetting& s, int shape) {
    using T = UserSetting::Type;
    const bool brief = s.key == QLatin1String("userBrief");
    switch (s.type) {
    case T::flag:
        return shape == 0 ? json("yes") : json(1);
    case T::number:
        return shape == 0 ? json("fast") : json{{"value", 3}};
    case T::wholeNumber:
        return shape == 0 ? json("five") : json::array({5});
    case T::text:
        return shape == 0 ? json{{"a", 1}} : json(true);
    case T::date:
        return shape == 0 ? json(20261221) : json("2026-12-21T18:54:20Z");
    case T::json:
        if (shape == 0) {
            return brief ? json{{"isComplete", "yes"},
                                {"didGuidedPass", 1},
                                {"uses", "code"},
                                {"worries", {{"a", 1}}}}
                         : json{{"kind", 5}, {"enabled", "yes"}, {"rates", "cheap"}, {"path", json::array()}};
        }
        // As JSON text, the way blobs are written, and as a list of wrong records.
        return brief ? json(R"({"isComplete":"yes","uses":[1,null]})")
                     : json::array({json{{"id", true}, {"path", 7}}, "x"});
    }
    return nullptr;
}

class StoredStateRun : public KestrovaRun {
protected:
    // Starts the program over these settings (or this settings file): true when it still runs two
    // seconds after launching and then quits cleanly on SIGTERM. `log` gets its output.
    bool survives(const json& settings, QByteArray* log) {
        return survives(QByteArray::fromStdString(settings.dump(2)), log);
    }
    bool survives(const QByteArray& settingsFile, QByteArray* log) {
        kestrova::test::writeFile(settingsPath(), settingsFile);
        QProcess* run = launch(environment());
        bool ok = waitUntilRunning(run);
        if (ok) {
            QTest::qWait(2000);
            ok = run->state() == QProcess::Running;
        }
        if (run->state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(run->processId()), SIGTERM);
            ok = run->waitForFinished(10000) && ok && run->exitStatus() == QProcess::NormalExit &&
                 run->exitCode() == 0;
        }
        if (log) *log = output(run);
        return ok;
    }

    static json accepted() {
        return json{{"legalAcceptedVersion", kestrova::app::LegalService::currentVersion.toStdString()}};
    }

    static json settingsWith(const QStringList& keys, int shape) {
        json settings = accepted();
        for (const QString& key : keys)
            settings[key.toStdString()] = wrongValue(*kestrova::app::userSetting(key), shape);
        return settings;
    }

    // The keys of a failing group that break the program: halves are tried in turn, so one bad key
    // costs a few runs, not one per key. A group whose halves both survive breaks it only together.
    QStringList culprits(const QStringList& keys, int shape) {
        if (keys.size() == 1)
            return {
                keys.first() + "=" +
                QString::fromStdString(wrongValue(*kestrova::app::userSetting(keys.first()), shape).dump())};
        const QStringList halves[] = {keys.mid(0, keys.size() / 2), keys.mid(keys.size() / 2)};
        QStringList found;
        for (const QStringList& half : halves) {
            if (!survives(settingsWith(half, shape), nullptr)) found += culprits(half, shape);
        }
        return found.isEmpty() ? QStringList{"(" + keys.join(", ") + " together)"} : found;
    }

    // All the keys at once; when that fails, the failure names the keys that break it.
    void expectSurvives(const QStringList& keys, int shape) {
        QByteArray log;
        if (survives(settingsWith(keys, shape), &log)) {
            EXPECT_FALSE(log.contains("AppDelegate showDashboard"))
                << "the acceptance was lost (shape " << shape << ")";
            return;
        }
        ADD_FAILURE() << "the program did not survive wrong-typed settings (shape " << shape
                      << "); it breaks on " << culprits(keys, shape).join(", ").toStdString() << "\n"
                      << log.toStdString();
    }
};

QStringList registerKeys() {
    QStringList keys;
    for (const UserSetting& s : kestrova::app::userSettings()) {
        if (s.key != kestrova::app::LegalService::versionKey) keys.append(s.key);
    }
    return keys;
}

} // namespace

TEST_F(StoredStateRun, EveryKeyOfTheRegisterWithAWrongTypedValue) {
    ASSERT_FALSE(bus_.address().isEmpty());
    ASSERT_GT(registerKeys().size(), 40);
    expectSurvives(registerKeys(), 0);
    expectSurvives(registerKeys(), 1);
}

// Apart from the rest: an unreadable acceptance brings the agreement forward, which the others must not.
TEST_F(StoredStateRun, AWrongTypedAcceptanceShowsTheAgreementAndKeepsRunning) {
    for (const json& wrong : {json{{"version", "2026-11-13"}}, json(20261113)}) {
        QByteArray log;
        EXPECT_TRUE(survives(json{{"legalAcceptedVersion", wrong}}, &log)) << wrong.dump() << "\n"
                                                                           << log.toStdString();
        EXPECT_TRUE(log.contains("AppDelegate showDashboard")) << wrong.dump();
    }
}

// A settings file that does not parse is kept aside byte for byte and the program starts from the
// defaults (the acceptance inside it is gone, so the agreement comes forward); the next damaged file goes
// beside the first copy, not over it.
TEST_F(StoredStateRun, ADamagedSettingsFileIsKeptAsideAndTheProgramStartsFromTheDefaults) {
    const QByteArray damaged[] = {R"({"legalAcceptedVersion": "2026-11-13", "uiDensity": "compact",})",
                                  R"(["legalAcceptedVersion", "2026-11-13"])"};
    const QString asides[] = {settingsPath() + ".corrupt", settingsPath() + ".corrupt.1"};
    for (int i = 0; i < 2; ++i) {
        QByteArray log;
        EXPECT_TRUE(survives(damaged[i], &log)) << log.toStdString();
        EXPECT_EQ(readAll(asides[i]), damaged[i]);
        EXPECT_TRUE(log.contains("AppDelegate showDashboard")) << "the damaged file was read after all";
        EXPECT_FALSE(readAll(settingsPath()).contains("2026-11-13"));
    }
    EXPECT_EQ(readAll(asides[0]), damaged[0]);
    EXPECT_FALSE(QFileInfo::exists(settingsPath() + ".corrupt.2"));
    const QByteArray journal = readAll(diagnostics() + "/errors.log");
    for (const char* kept :
         {"Kestrova.json could not be read (it is not valid JSON); it was kept as "
          "Kestrova.json.corrupt and",
          "Kestrova.json could not be read (its top level is not an object); it was kept as "
          "Kestrova.json.corrupt.1 and"})
        EXPECT_TRUE(journal.contains(kept)) << journal.toStdString();
}
