/*
 * Finds the run's temporary root and the fixtures, and writes files for tests.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova::test {

QString tempRoot() { return qEnvironmentVariable("KESTROVA_TEST_ROOT"); }

QString fixture(const QString& relative) {
#ifdef KESTROVA_FIXTURES
    return QStringLiteral(KESTROVA_FIXTURES) + QLatin1Char('/') + relative;
#else
    return relative;
#endif
}

bool writeFile(const QString& path, const QByteArray& contents) {
    // Opening a file for writing doesn't create its folders, so they must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(contents) == contents.size();
}

} // namespace kestrova::test
