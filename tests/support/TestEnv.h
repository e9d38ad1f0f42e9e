#pragma once

#include <QString>

namespace kestrova::test {

// The folder that stands in for $HOME's XDG folders during this test binary's run.
QString tempRoot();

// A path inside tests/fixtures.
QString fixture(const QString& relative);

// Writes text to a file, creating its folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& contents);

} // namespace kestrova::test
