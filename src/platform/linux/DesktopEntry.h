#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::platform::linux_ {

// A desktop entry file read by the freedesktop rules. Every part of the program that names, lists
// or draws an application from its entry reads it here, so one file means the same application in the
// process list, the disk section and the icons. Only the "[Desktop Entry]" group counts: actions and
// other groups describe something else. Of two equal keys the first wins.
class DesktopEntry {
public:
    // No entry is anywhere near this long; a larger file is refused unread.
    static constexpr qint64 maxBytes = 1 << 20;
    // Nothing when the file cannot be read, is not a regular file or has no [Desktop Entry] group.
    static std::optional<DesktopEntry> read(const QString& path);
    static std::optional<DesktopEntry> parse(const QByteArray& text);

    bool contains(const QString& key) const { return values_.contains(key); }
    // A string value with its \s \n \t \r \\ escapes undone; empty when absent.
    QString string(const QString& key) const;
    // Only "true" is true.
    bool boolean(const QString& key) const;
    // A localised value for a locale written lang_COUNTRY.ENCODING@MODIFIER: key[lang_COUNTRY@MODIFIER],
    // key[lang_COUNTRY], key[lang@MODIFIER], key[lang], then key itself. An empty translation is none.
    QString localeString(const QString& key, const QString& locale = messagesLocale()) const;

    QString type() const { return string(QStringLiteral("Type")); }
    QString name() const { return localeString(QStringLiteral("Name")); }
    // Deleted by the user or the vendor: the entry stands for nothing.
    bool hidden() const { return boolean(QStringLiteral("Hidden")); }
    // An application, but not one for menus.
    bool noDisplay() const { return boolean(QStringLiteral("NoDisplay")); }
    // TryExec names a program that is not installed, so neither is the application.
    bool tryExecMissing() const;
    // Exec's arguments as started without files: quoting undone, field codes dropped, %% as %.
    QStringList execArguments() const;
    // The program Exec starts, past an env launcher's options and assignments.
    QString execProgram() const;

    // The locale of messages: LC_ALL, LC_MESSAGES or LANG, whichever is set first.
    static QString messagesLocale();
    // An Exec value (already unescaped as a string) split into arguments by the quoting rules.
    static QStringList splitExec(const QString& exec);
    // The command an `env [-i] [-u NAME] [-C DIR] [NAME=value] … program …` line runs.
    static QStringList withoutEnvLauncher(const QStringList& args);
    // An absolute path when it is an executable file, otherwise a search of PATH; empty when not found.
    static QString findExecutable(const QString& program);

private:
    QHash<QString, QString> values_; // as written in the file, escapes kept
};

} // namespace kestrova::platform::linux_
