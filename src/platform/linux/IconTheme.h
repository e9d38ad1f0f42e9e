#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::platform::linux_ {

// Finds the file of a named icon by the freedesktop icon theme rules: the theme, the themes it inherits
// (depth first), then hicolor, then the unthemed pixmap folders; within a theme the folder made for the
// size wins, else the nearest size. Theme indexes are read once per object. Not thread-safe: one object
// per thread, or a lock around it.
class IconTheme {
public:
    // baseDirs hold the themes (<base>/<theme>/index.theme), searched in order; pixmapDirs hold icons
    // outside any theme.
    IconTheme(QString themeName, QStringList baseDirs, QStringList pixmapDirs);
    // ~/.icons, then icons/ under $XDG_DATA_HOME and each of $XDG_DATA_DIRS (and the Flatpak exports).
    static QStringList defaultBaseDirs();
    static QStringList defaultPixmapDirs();

    QString themeName() const { return themeName_; }
    // The file for `name` at `size` pixels (scale 1); empty when nothing has it. A name given with a
    // picture extension ("app.png", which entries should not but do write) is also tried without it.
    QString find(const QString& name, int size);

private:
    enum class Type { Fixed, Scalable, Threshold };
    struct Directory {
        QStringList paths; // the folder under each base that has it
        int size = 0;
        int scale = 1;
        Type type = Type::Threshold;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        bool matches(int iconSize) const;
        int distance(int iconSize) const;
    };
    struct Theme {
        QStringList inherits;
        QList<Directory> directories;
    };

    const Theme* theme(const QString& name);
    QString findHelper(const QString& name, int size, const QString& themeName, QStringList& visited);
    QString lookUp(const QString& name, int size, const Theme& theme);
    QString lookUpUnthemed(const QString& name) const;

    QString themeName_;
    QStringList baseDirs_;
    QStringList pixmapDirs_;
    QHash<QString, std::optional<Theme>> themes_;
};

} // namespace kestrova::platform::linux_
