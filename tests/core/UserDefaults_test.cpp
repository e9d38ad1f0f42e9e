/*
 * Exercises a settings store kept in a JSON file: typed writes and reads, change signals, and
 * opening files that are damaged, empty, of another kind or locked. Many tests plant a file or let
 * one store write it, then open a store on the same path, so the outcome depends on what is on
 * disk. Inner scopes end a store before the file is inspected or opened again. Damaged input is
 * compared byte for byte with its .corrupt copy, and the shared journal is searched for the
 * matching entry.
 */
#include "core/DiagnosticsJournal.h"
#include "core/UserDefaults.h"
#include "TestEnv.h"

#include <QTimeZone>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kestrova::core::UserDefaults;

TEST(UserDefaults, KeepsTypesAcrossReopen) {
    const QString path = kestrova::test::tempRoot() + "/defaults/types.json";
    {
        UserDefaults d(path);
        d.setValue("flag", true);
        d.setValue("count", QVariant::fromValue<qlonglong>(9007199254740993LL)); // beyond a double's exact range
        d.setValue("ratio", 0.88);
        d.setValue("unit", QStringLiteral("C"));
    }
    UserDefaults d(path);
    EXPECT_EQ(d.boolValue("flag"), true);
    // A detour through double would round this to 9007199254740992, so equality shows that the
    // number stayed an integer both in the file and on the way back.
    EXPECT_EQ(d.integerValue("count"), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(*d.doubleValue("ratio"), 0.88);
    EXPECT_EQ(d.stringValue("unit"), QStringLiteral("C"));
    // Wrong types read as absent so each reader falls back to its default.
    EXPECT_FALSE(d.boolValue("unit").has_value());
    EXPECT_FALSE(d.stringValue("flag").has_value());
    // 0.88 has a fraction and so is no whole number. A double without one, such as 5.0, does read
    // as an integer.
    EXPECT_FALSE(d.integerValue("ratio").has_value());
}

TEST(UserDefaults, OneSignalPerChangedKey) {
    UserDefaults d(kestrova::test::tempRoot() + "/defaults/signals.json");
    QSignalSpy spy(&d, &UserDefaults::changed);
    d.setValue("a", 1);
    d.setValue("a", 1); // unchanged: no signal
    d.setValue("b", QStringLiteral("x"));
    d.remove("a");
    d.remove("missing");
    // Five calls give three signals: setting a, setting b and removing a. The repeated value and
    // the missing key stay silent. The count is asserted first because the at() calls below need
    // three entries.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), "a");
    EXPECT_EQ(spy.at(1).at(0).toString(), "b");
    EXPECT_EQ(spy.at(2).at(0).toString(), "a");
}

TEST(UserDefaults, AValueOfAnotherTypeReplacesTheStoredOne) {
    UserDefaults d(kestrova::test::tempRoot() + "/defaults/retype.json");
    d.setValue("flag", QStringLiteral("true"));
    // The text "true" and the boolean true are different values, so this write must not be skipped
    // as unchanged. If the text stayed, boolValue would read as absent.
    d.setValue("flag", true);
    EXPECT_EQ(d.boolValue("flag"), true);
    d.setValue("count", 5);
    // The spy is attached after the first write, so it counts only the second one, which brings
    // the same 5 in a wider integer type.
    QSignalSpy spy(&d, &UserDefaults::changed);
    d.setValue("count", QVariant::fromValue<qlonglong>(5)); // same stored number: no change
    EXPECT_EQ(spy.count(), 0);
}

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a missing
// copy fails a comparison with non-empty bytes.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file that does not parse is kept aside byte for byte, never over an earlier copy, and journaled; the
// store starts from the defaults and its next write leaves the copy alone.
TEST(UserDefaults, AnUnreadableFileIsMovedAsideAndJournaled) {
    const QString folder = kestrova::test::tempRoot() + "/defaults/damaged";
    // A copy left in this folder would push the first .corrupt file of this test to a numbered
    // name.
    QDir(folder).removeRecursively();
    const QString path = folder + "/Kestrova.json";
    const QByteArray trailingComma = R"({"uiDensity": "compact", "reduceAppMotion": true,})";
    // This is valid JSON, but its top level is a list, and settings need an object with keys.
    const QByteArray noObject = "[1, 2]";
    ASSERT_TRUE(kestrova::test::writeFile(path, trailingComma));
    {
        UserDefaults d(path);
        EXPECT_FALSE(d.contains("uiDensity"));
        d.setValue("milestoneSound", false);
    }
    EXPECT_EQ(contents(path + ".corrupt"), trailingComma);
    const nlohmann::json rewritten = nlohmann::json::parse(contents(path).toStdString());
    // Only the new key is there: nothing is salvaged from text that does not parse, not even the
    // pairs before the stray comma.
    EXPECT_EQ(rewritten, (nlohmann::json{{"milestoneSound", false}}));

    ASSERT_TRUE(kestrova::test::writeFile(path, noObject));
    {
        UserDefaults d(path);
        EXPECT_FALSE(d.contains("milestoneSound"));
    }
    // The first copy still holds the first damage; the second went to the next free name, with .1
    // added.
    EXPECT_EQ(contents(path + ".corrupt"), trailingComma);
    EXPECT_EQ(contents(path + ".corrupt.1"), noObject);
    // This store was only read from, so no new file took the place of the one moved aside.
    EXPECT_FALSE(QFile::exists(path));

    const QByteArray journal = contents(kestrova::core::DiagnosticsJournal::shared().errorsLogPath());
    EXPECT_TRUE(
        journal.contains("[warning] settings: Kestrova.json could not be read (it is not valid JSON); it "
                         "was kept as Kestrova.json.corrupt and"))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains("kept as Kestrova.json.corrupt.1 and")) << journal.toStdString();
}

// Damage that appears while the store is open is kept too: the write that follows goes to a new file.
TEST(UserDefaults, DamageWhileOpenIsKeptBeforeTheNextWrite) {
    const QString folder = kestrova::test::tempRoot() + "/defaults/damaged-later";
    QDir(folder).removeRecursively();
    const QString path = folder + "/Kestrova.json";
    const QByteArray damaged = R"({"uiDensity": "compact", "chartWindow": "day",})";
    UserDefaults d(path);
    d.setValue("uiDensity", QStringLiteral("cozy"));
    // Replaces the file behind the open store, which still holds the settings it wrote itself.
    ASSERT_TRUE(kestrova::test::writeFile(path, damaged));
    // The store has to look at the file again before writing, or this save would overwrite the
    // damaged bytes without a copy.
    d.setValue("reduceAppMotion", true);
    EXPECT_EQ(contents(path + ".corrupt"), damaged);
    EXPECT_TRUE(nlohmann::json::parse(contents(path).toStdString()).contains("reduceAppMotion"));
}

// A value that does not fit (a number no double holds, a value nested far deeper than any setting)
// costs its own key: the other settings and the agreement stay, the file as it was is copied aside once
// and the rest written back. A value nested as deep as a setting could is kept.
TEST(UserDefaults, AValueThatDoesNotFitCostsOnlyItsKey) {
    // nested(3) gives [[[]]], so the depth is the number of lists inside one another.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // The name sets the folder and why is the text expected in the journal. 1e999 is past the
    // largest double, about 1.8e308. The last case puts the depth inside an object, so a check of
    // the value's outermost level alone would not find it.
    const struct {
        const char* name;
        QByteArray value;
        const char* why;
    } cases[] = {
        {"overflow", "1e999", "a number too large for any value"},
        {"deep", nested(100000), "\"x\" (it is nested deeper than 256 levels)"},
        {"deep-inside", "{\"a\": " + nested(300) + "}", "\"x\" (it is nested deeper than 256 levels)"},
    };
    for (const auto& c : cases) {
        const QString folder = kestrova::test::tempRoot() + "/defaults/misfit-" + c.name;
        QDir(folder).removeRecursively();
        const QString path = folder + "/Kestrova.json";
        // The misfit stands between two good keys, so the settings before it and after it both
        // have to survive.
        const QByteArray text =
            R"({"legalAcceptedVersion": "2026-11-13", "x": )" + c.value + R"(, "uiDensity": "compact"})";
        ASSERT_TRUE(kestrova::test::writeFile(path, text));
        {
            UserDefaults d(path);
            EXPECT_FALSE(d.contains("x")) << c.name;
            EXPECT_EQ(d.stringValue("legalAcceptedVersion"), QStringLiteral("2026-11-13")) << c.name;
            EXPECT_EQ(d.stringValue("uiDensity"), QStringLiteral("compact")) << c.name;
        }
        EXPECT_EQ(contents(path + ".corrupt"), text) << c.name;
        const nlohmann::json rewritten = nlohmann::json::parse(contents(path).toStdString());
        // No setValue was called: opening the store is enough to write the remaining settings back
        // without x.
        EXPECT_EQ(rewritten,
                  (nlohmann::json{{"legalAcceptedVersion", "2026-11-13"}, {"uiDensity", "compact"}}))
            << c.name;
        UserDefaults again(path); // read whole now: no second copy
        EXPECT_FALSE(QFile::exists(path + ".corrupt.1")) << c.name;
        const QByteArray journal = contents(kestrova::core::DiagnosticsJournal::shared().errorsLogPath());
        EXPECT_TRUE(journal.contains(QByteArray("Kestrova.json was partly damaged (it held ") + c.why))
            << c.name << journal.toStdString();
    }

    // 200 lists inside the outer object stay below the limit of 256 levels, so the value is kept.
    const QString shallow = kestrova::test::tempRoot() + "/defaults/shallow.json";
    ASSERT_TRUE(kestrova::test::writeFile(shallow, "{\"x\": " + nested(200) + "}"));
    EXPECT_TRUE(UserDefaults(shallow).jsonText("x").has_value());
}

// Anything at the settings' name that is no file is moved aside unopened, and the store starts empty.
TEST(UserDefaults, ASettingsPathThatIsNoFileIsMovedAsideUnopened) {
    const QString folder = kestrova::test::tempRoot() + "/defaults/fifo";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/Kestrova.json";
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // QSettings' own open would wait
    {
        // Opening a FIFO for reading blocks until a writer appears, so a store that opened it
        // would hang here.
        UserDefaults d(path);
        EXPECT_FALSE(d.contains("uiDensity"));
        d.setValue("uiDensity", QStringLiteral("cozy"));
    }
    // Only existence is checked, since reading the moved FIFO through contents() would block as
    // well.
    EXPECT_TRUE(QFileInfo(path + ".corrupt").exists());
    EXPECT_EQ(nlohmann::json::parse(contents(path).toStdString()), (nlohmann::json{{"uiDensity", "cozy"}}));
}

TEST(UserDefaults, AnEmptyFileIsNoDamage) {
    const QString path = kestrova::test::tempRoot() + "/defaults/empty.json";
    // Blank text is not valid JSON either, yet it counts as a store without settings: the file
    // stays in place and no copy is made.
    ASSERT_TRUE(kestrova::test::writeFile(path, " \n"));
    UserDefaults d(path);
    EXPECT_FALSE(d.contains("anything"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".corrupt"));
}

TEST(UserDefaults, DatesAndDataKeepTheirType) {
    const QString path = kestrova::test::tempRoot() + "/defaults/dates.json";
    const QDateTime accepted(QDate(2026, 12, 21), QTime(18, 54, 20), QTimeZone::utc());
    const QDateTime precise = accepted.addMSecs(125);
    // The zero byte and 0xff would not survive handling as plain text. QByteArrayLiteral takes its
    // length from the literal, so the zero does not cut it short.
    const QByteArray blob = QByteArrayLiteral("[{\"kind\":\"builtin\"}]\x00\xff");
    {
        UserDefaults d(path);
        d.setValue("legalAcceptedDate", accepted);
        d.setValue("precise", precise);
        d.setValue("aiModelRates", blob);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A time on the full second is written in UTC without a fraction, while the 125 ms of the
    // other date must still come back below.
    EXPECT_TRUE(file.readAll().contains("\"2026-12-21T18:54:20Z\""));

    UserDefaults d(path);
    EXPECT_EQ(d.dateValue("legalAcceptedDate"), accepted);
    EXPECT_EQ(d.dateValue("precise"), precise);
    EXPECT_EQ(d.dataValue("aiModelRates"), blob);
    EXPECT_FALSE(d.stringValue("legalAcceptedDate").has_value());
    EXPECT_FALSE(d.dateValue("aiModelRates").has_value());
}

// Every typed read over every kind of stored JSON value: only its own kind (and, for whole numbers,
// whole doubles) reads as present.
TEST(UserDefaults, EachReadTakesOnlyItsOwnType) {
    const QString path = kestrova::test::tempRoot() + "/defaults/kinds.json";
    // A date and binary data are stored as objects with the single key $date or $data; AAE= is
    // base64 for the bytes 0 and 1. The value of huge is 2^64 - 1, above the signed 64-bit
    // maximum, so it reads as a double but not as an integer.
    ASSERT_TRUE(kestrova::test::writeFile(
        path, R"({"flag":true,"whole":5,"wholeDouble":5.0,"fraction":2.5,"huge":18446744073709551615,)"
              R"("text":"C","date":{"$date":"2026-12-21T18:54:20Z"},"data":{"$data":"AAE="},)"
              R"("object":{"isComplete":"yes"},"list":[1,"a"],"nothing":null})"));
    UserDefaults d(path);
    struct Case {
        const char* key;
        bool flag, number, whole, text, date, data, json;
    };
    // Columns follow the field order of Case. Text also reads through jsonText, but a well-formed
    // date or data object does not. A stored null reads like a missing key.
    const Case cases[] = {
        {"flag", true, false, false, false, false, false, false},
        {"whole", false, true, true, false, false, false, false},
        {"wholeDouble", false, true, true, false, false, false, false},
        {"fraction", false, true, false, false, false, false, false},
        {"huge", false, true, false, false, false, false, false},
        {"text", false, false, false, true, false, false, true},
        {"date", false, false, false, false, true, false, false},
        {"data", false, false, false, false, false, true, false},
        {"object", false, false, false, false, false, false, true},
        {"list", false, false, false, false, false, false, true},
        {"nothing", false, false, false, false, false, false, false},
        {"missing", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.boolValue(c.key).has_value(), c.flag) << c.key;
        EXPECT_EQ(d.doubleValue(c.key).has_value(), c.number) << c.key;
        EXPECT_EQ(d.integerValue(c.key).has_value(), c.whole) << c.key;
        EXPECT_EQ(d.stringValue(c.key).has_value(), c.text) << c.key;
        EXPECT_EQ(d.dateValue(c.key).has_value(), c.date) << c.key;
        EXPECT_EQ(d.dataValue(c.key).has_value(), c.data) << c.key;
        EXPECT_EQ(d.jsonText(c.key).has_value(), c.json) << c.key;
    }
    EXPECT_EQ(d.jsonText("object"), QStringLiteral(R"({"isComplete":"yes"})"));
    EXPECT_EQ(d.jsonText("list"), QStringLiteral(R"([1,"a"])"));
}

TEST(UserDefaults, ObjectsAndListsAreKeptAsTheyStand) {
    const QString path = kestrova::test::tempRoot() + "/defaults/loose.json";
    // The first three look like tagged values but do not decode: a lacks the T and Z, b names 30
    // February, and c has characters outside base64. They must then count as ordinary objects and
    // not be dropped.
    ASSERT_TRUE(kestrova::test::writeFile(
        path, R"({"a":{"$date":"2026-12-21 18:54"},"b":{"$date":"2026-02-30T18:54:20Z"},)"
              R"("c":{"$data":"not base64!"},"d":{"x":9007199254740993},"e":[true,{"y":[]}]})"));
    {
        UserDefaults d(path);
        for (const char* key : {"a", "b", "c", "d", "e"}) {
            EXPECT_FALSE(d.dateValue(key).has_value()) << key;
            EXPECT_FALSE(d.dataValue(key).has_value()) << key;
            EXPECT_FALSE(d.stringValue(key).has_value()) << key; // no text where text is read
            EXPECT_TRUE(d.jsonText(key).has_value()) << key;
        }
        // Changing one key sends the untouched ones through parsing and writing too, which is what
        // the checks below rely on.
        d.setValue("other", 1); // rewrites the whole file
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto written = nlohmann::json::parse(file.readAll().toStdString());
    EXPECT_EQ(written["a"], nlohmann::json::parse(R"({"$date":"2026-12-21 18:54"})"));
    // 2^53 + 1 inside an object must keep its last digit as well, so nested numbers may not pass
    // through double.
    EXPECT_EQ(written["d"]["x"].get<qint64>(), 9007199254740993LL);
    EXPECT_EQ(written["e"], nlohmann::json::parse(R"([true,{"y":[]}])"));
}

TEST(UserDefaults, ALockLeftByAKilledSaveGoesAtTheNextStartAndALiveOneStays) {
    const QString path = kestrova::test::tempRoot() + "/defaults/locked/Kestrova.json";
    const QString lock = path + ".lock";
    ASSERT_TRUE(kestrova::test::writeFile(path, "{\"unit\": \"C\"}\n"));
    // The lock of a save whose program was killed: its process is gone.
    const pid_t gone = ::fork();
    // _exit ends the child at once, without running the parent's exit handlers or the remaining
    // tests in it.
    if (gone == 0) ::_exit(0);
    // A failed fork returns -1. The wait that follows reaps the child; until then its process id
    // would still exist and the lock would seem to have a living owner.
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // QLockFile keeps the process id, program name and host name on separate lines. The host must
    // be this machine, because a process id can only be checked locally.
    ASSERT_TRUE(kestrova::test::writeFile(lock, QByteArray::number(gone) + "\nkestrova\n" +
                                                    QSysInfo::machineHostName().toUtf8() + "\n"));
    {
        UserDefaults d(path);
        // Opening the store is enough to clear the stale lock; no write is needed.
        EXPECT_FALSE(QFile::exists(lock));
        EXPECT_EQ(d.stringValue("unit"), QStringLiteral("C"));
    }
    // A lock held right now, by a save in progress, is left to its owner.
    QLockFile live(lock);
    // The holder is this running process, so the lock is not stale. A timeout of 0 tries once
    // without waiting.
    ASSERT_TRUE(live.tryLock(0));
    UserDefaults d(path);
    EXPECT_TRUE(QFile::exists(lock));
    live.unlock();
}
