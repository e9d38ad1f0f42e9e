#include "TestEnv.h"
#include "core/DiagnosticsJournal.h"
#include "core/StateFileRead.h"
#include "core/StateFiles.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova::core;

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

bool isFifo(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// Whatever stands at a store's name, its load neither waits, nor reads more than the cap, nor recurses
// per level: the thing is moved aside as it stands, with the reason journaled, and the store starts empty.
TEST(StateFileLoad, AnythingButASoundFileIsMovedAsideWithItsReason) {
    constexpr qint64 cap = 1 << 20;
    const struct {
        const char* name;
        std::function<bool(const QString&)> plant;
        const char* reason;
        bool decoderSeesIt;
    } cases[] = {
        {"fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "it is a named pipe, not a file", false},
        {"device link", [](const QString& p) { return QFile::link("/dev/zero", p); },
         "it is a device, not a file", false},
        {"sparse",
         [](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.resize(qint64(2) << 30);
         },
         "it holds 2147483648 bytes, far more than it ever should", false},
        {"folder", [](const QString& p) { return QDir().mkpath(p + "/inside"); },
         "it is a folder, not a file", false},
        {"deep",
         [](const QString& p) { return kestrova::test::writeFile(p, "{\"a\": " + nested(300000) + "}"); },
         "it is nested deeper than 256 levels", true},
        {"truncated", [](const QString& p) { return kestrova::test::writeFile(p, R"({"a": [1, 2)"); },
         "it is not valid JSON", true},
        {"wrong root", [](const QString& p) { return kestrova::test::writeFile(p, "[1, 2]"); },
         "it does not hold the record as this version writes it", true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '-') + ".json");
        ASSERT_TRUE(c.plant(path)) << c.name;
        bool decoded = false;
        const StateLoad loaded =
            loadStateFile(path, cap, QStringLiteral("test"), [&decoded](const QByteArray& bytes, QString&) {
                decoded = true;
                const auto doc = parseStateJson(bytes);
                return doc && doc->is_object() ? Decoded::whole : Decoded::unreadable;
            });
        EXPECT_EQ(loaded.outcome, StateLoad::Outcome::setAside) << c.name;
        EXPECT_EQ(decoded, c.decoderSeesIt) << c.name;
        EXPECT_EQ(loaded.keptAside, path + ".corrupt") << c.name;
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << c.name;
        const QByteArray journal = contents(DiagnosticsJournal::shared().errorsLogPath());
        EXPECT_TRUE(journal.contains(QFileInfo(path).fileName().toUtf8() + " could not be read (" + c.reason +
                                     "); it was kept as " + QFileInfo(path).fileName().toUtf8() + ".corrupt"))
            << c.name << "\n"
            << journal.right(600).toStdString();
    }
    EXPECT_TRUE(isFifo(dir.filePath("fifo.json.corrupt")));
    EXPECT_EQ(QFileInfo(dir.filePath("device-link.json.corrupt")).symLinkTarget(), "/dev/zero");
}

// A file read in part keeps its bytes beside it once; a missing one is simply absent.
TEST(StateFileLoad, APartlyReadFileIsCopiedAsideAndAMissingOneIsAbsent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("partly.json");
    const auto partly = [](const QByteArray&, QString& reason) {
        reason = QStringLiteral("one entry was bad");
        return Decoded::partly;
    };
    EXPECT_EQ(loadStateFile(path, 100, "test", partly).outcome, StateLoad::Outcome::absent);
    ASSERT_TRUE(kestrova::test::writeFile(path, "{}"));
    ASSERT_TRUE(kestrova::test::writeFile(path + ".corrupt", "earlier"));
    const StateLoad loaded = loadStateFile(path, 100, "test", partly);
    EXPECT_EQ(loaded.outcome, StateLoad::Outcome::partlyRead);
    EXPECT_EQ(loaded.keptAside, path + ".corrupt.1");
    EXPECT_EQ(contents(path + ".corrupt"), "earlier");
    EXPECT_EQ(contents(path + ".corrupt.1"), "{}");
    EXPECT_EQ(contents(path), "{}");
}

// A number no double holds costs the value that holds it; one too small reads as zero, and digits inside
// a text stay as they are. Nesting is allowed to the limit and refused past it.
TEST(StateJson, NumbersOutOfRangeBecomeNullAndDepthIsBounded) {
    bool damaged = false;
    const auto doc = parseStateJson(
        R"({"big": 1e999, "neg": -2E+400, "tiny": 1e-999, "text": "1e999", "n": 3})", nullptr, &damaged);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(damaged);
    EXPECT_TRUE((*doc)["big"].is_null());
    EXPECT_TRUE((*doc)["neg"].is_null());
    EXPECT_EQ((*doc)["tiny"], 0.0);
    EXPECT_EQ((*doc)["text"], "1e999");
    EXPECT_EQ((*doc)["n"], 3);

    damaged = true;
    EXPECT_TRUE(parseStateJson(nested(maxStateJsonDepth + 1), nullptr, &damaged)); // depths 0 … 256
    EXPECT_FALSE(damaged);
    QString reason;
    EXPECT_FALSE(parseStateJson(nested(maxStateJsonDepth + 2), &reason));
    EXPECT_EQ(reason, "it is nested deeper than 256 levels");
}

// A save cut short by a kill leaves "NAME.XXXXXX" beside the file: gone at the next start once it is
// older than a minute, while a save under way and anything else beside it stay.
TEST(StateFiles, LeftoverSaveCopiesAreRemovedAtStart) {
    const QString path = stateFilePath(StateFile::benchmarkHistory);
    ASSERT_FALSE(path.isEmpty());
    const QString old = path + ".Ab12Cd", fresh = path + ".Zx98Yw", aside = path + ".corrupt",
                  other = path + ".bak";
    for (const QString& p : {old, fresh, aside, other})
        ASSERT_TRUE(kestrova::test::writeFile(p, "x"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
    f.close();
    removeLeftoverSaveCopies();
    EXPECT_FALSE(QFile::exists(old));
    for (const QString& p : {fresh, aside, other})
        EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
    for (const QString& p : {fresh, aside, other})
        QFile::remove(p);
}

// The journals' open: a FIFO is refused at once (no reader, or one), and a missing journal is created.
TEST(RegularFile, AnAppendNeverWaitsOnAPipe) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("errors.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    kestrova::platform::RegularFileRead refused;
    EXPECT_EQ(kestrova::platform::openRegularForAppend(pipe, refused), -1);
    EXPECT_EQ(refused.reason(), "it is a named pipe, not a file");
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(kestrova::platform::openRegularForAppend(pipe, refused), -1);
    ::close(reader);

    const int fd = kestrova::platform::openRegularForAppend(dir.filePath("health.log"), refused);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "a\nb\n", 4), 4);
    ::close(fd);
    const auto tail = kestrova::platform::readRegularFileTail(dir.filePath("health.log"), 2);
    EXPECT_TRUE(tail.ok());
    EXPECT_EQ(tail.bytes, "b\n");
    EXPECT_EQ(tail.size, 4);
}
