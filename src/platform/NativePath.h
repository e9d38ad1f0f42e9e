#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova::platform {

// A Linux file name is bytes, and not every name is valid UTF-8. The cleaners carry paths as text, so a
// name's bytes that do not decode are kept one for one as the private-use characters U+F780…U+F7FF
// (the byte 0xNN as U+F7NN); text turns back into the same bytes at each system call. A valid name that
// itself holds such a character is escaped byte by byte too, so the way back is never ambiguous.

// The text for `bytes`, the same as QFile::decodeName for every valid UTF-8 name outside that range.
QString pathFromNative(const QByteArray& bytes);

// The bytes `path` stands for: pathFromNative's inverse, and QFile::encodeName for any other text.
QByteArray nativePath(const QString& path);

// `path` as the user reads it: each kept byte as the replacement character.
QString displayPath(QString path);

} // namespace kestrova::platform
