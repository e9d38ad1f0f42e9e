#pragma once

#include <QString>
#include <QUrl>

namespace kestrova::core {

// One way to compare locations for every check that decides whether a file may be moved to the trash.
// Symbolic links are resolved the way the kernel resolves them: a link is followed before a ".." after
// it is applied, so "root/link/../victim" names whatever the kernel would act on. A missing tail is
// kept as written (without "." and "..") below the resolved existing part. Never fails; a URL that is
// not a local file gives the empty text.
QString canonicalPath(const QUrl& fileUrl);

// True when `path` lies below `root`. Trailing slashes are ignored on both sides, so "/a/" is the
// same place as "/a" and not inside it. Names compare exactly, byte for byte (no case folding and no
// Unicode normalisation: two differently composed names are two different files here).
bool isPathStrictlyInside(const QString& path, const QString& root);

} // namespace kestrova::core
