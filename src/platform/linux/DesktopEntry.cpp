/*
 * Reads the main group of a desktop entry into a key table and answers questions from it. The
 * table holds raw values; escapes are undone when a value is asked for, so Exec text passes
 * through fixed layers: string escapes first, then quoting, then field codes, then the env
 * launcher. Changing that order changes which characters count as quotes or blanks. A parsed entry
 * is not altered by its queries, while the locale and program lookups also depend on the
 * environment of the process.
 */
#include "platform/linux/DesktopEntry.h"

#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace kestrova::platform::linux_ {
namespace {

// Unknown escapes stay as written: Exec's own quoting rule reads them next.
QString unescape(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is copied as it is.
        if (v[i] != QLatin1Char('\\') || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[i + 1];
        const QChar plain = c == QLatin1Char('s')    ? QChar(' ')
                            : c == QLatin1Char('n')  ? QChar('\n')
                            : c == QLatin1Char('t')  ? QChar('\t')
                            : c == QLatin1Char('r')  ? QChar('\r')
                            : c == QLatin1Char('\\') ? QChar('\\')
                                                     : QChar();
        // A null character marks an unknown escape. Just the backslash is copied and the next pass
        // copies the character after it, so \" reaches splitExec still as two characters.
        if (plain.isNull()) {
            out += v[i];
        } else {
            out += plain;
            ++i;
        }
    }
    return out;
}

bool isFieldCode(QChar c) {
    return QStringLiteral("fFuUdDnNickvm").contains(c);
}

// Without files to open, a field code stands for nothing.
QString withoutFieldCodes(const QString& arg) {
    // Skipping both characters keeps the second % of a pair from starting a new code: %%f becomes
    // %f, not an empty string. An unknown code such as %z and a lone % at the end stay as written.
    QString out;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg[i] == QLatin1Char('%') && i + 1 < arg.size()) {
            const QChar next = arg[i + 1];
            if (next == QLatin1Char('%') || isFieldCode(next)) {
                if (next == QLatin1Char('%')) out += next;
                ++i;
                continue;
            }
        }
        out += arg[i];
    }
    return out;
}

// Tells an argument to drop whole from one that merely contains a code. "%f" vanishes instead of
// leaving an empty argument, "--file=%f" becomes "--file=", and "%%" is no field code, so it
// survives as "%".
bool isFieldCodeOnly(const QString& arg) {
    return arg.size() == 2 && arg[0] == QLatin1Char('%') && isFieldCode(arg[1]);
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) {
    const auto file = readRegularFile(path, maxBytes);
    if (!file.ok()) return std::nullopt;
    return parse(file.bytes);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text) {
    DesktopEntry entry;
    bool inMain = false;
    bool found = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inMain) break; // the main group ends at the next one
            // Both flags stay false for groups ahead of the main one, so their keys are skipped
            // below and the search goes on.
            inMain = found = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        // The first = divides the line, so "Exec=env A=b prog" keeps "env A=b prog" as its value.
        // A line without = or with nothing before it is ignored.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        // The check is needed because insert would replace the earlier value of a repeated key.
        if (!entry.values_.contains(key)) entry.values_.insert(key, line.mid(eq + 1).trimmed());
    }
    if (!found) return std::nullopt;
    return entry;
}

QString DesktopEntry::string(const QString& key) const {
    return unescape(values_.value(key));
}

bool DesktopEntry::boolean(const QString& key) const {
    return values_.value(key) == QLatin1String("true");
}

QString DesktopEntry::localeString(const QString& key, const QString& locale) const {
    QString loc = locale;
    QString modifier;
    // The modifier comes off before the encoding, because it stands behind it and cutting at the
    // dot first would lose it. For sr_RS.UTF-8@latin this leaves loc "sr_RS" and modifier
    // "@latin", and the keys tried are sr_RS@latin, sr_RS, sr@latin and sr.
    if (const auto at = loc.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = loc.mid(at);
        loc.truncate(at);
    }
    if (const auto dot = loc.indexOf(QLatin1Char('.')); dot >= 0) loc.truncate(dot);
    QStringList candidates;
    // C.UTF-8 has already been cut to C here, so it too goes straight to the untranslated value.
    if (!loc.isEmpty() && loc != QLatin1String("C") && loc != QLatin1String("POSIX")) {
        const QString lang = loc.section(QLatin1Char('_'), 0, 0);
        const bool country = lang != loc;
        if (country && !modifier.isEmpty()) candidates << loc + modifier;
        if (country) candidates << loc;
        if (!modifier.isEmpty()) candidates << lang + modifier;
        candidates << lang;
    }
    for (const QString& c : candidates) {
        const QString v = values_.value(key + QLatin1Char('[') + c + QLatin1Char(']'));
        if (!v.isEmpty()) return unescape(v);
    }
    return string(key);
}

bool DesktopEntry::tryExecMissing() const {
    const QString program = string(QStringLiteral("TryExec"));
    return !program.isEmpty() && findExecutable(program).isEmpty();
}

QStringList DesktopEntry::execArguments() const {
    QStringList args;
    // Field codes are handled after splitting, so a code inside a longer argument can be removed
    // without moving the argument's bounds.
    for (const QString& arg : splitExec(string(QStringLiteral("Exec")))) {
        if (!isFieldCodeOnly(arg)) args << withoutFieldCodes(arg);
    }
    return args;
}

QString DesktopEntry::execProgram() const {
    // value(0) gives an empty string when Exec is absent or nothing follows the env launcher.
    return withoutEnvLauncher(execArguments()).value(0);
}

QString DesktopEntry::messagesLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (!value.isEmpty()) return value;
    }
    return {};
}

// Walks the text once, with cur as the argument being built. Quotes may open in the middle of an
// argument: a"b c"d is the single argument ab cd. Inside quotes a backslash is dropped only before
// one of the escapable characters; outside quotes it is an ordinary character.
QStringList DesktopEntry::splitExec(const QString& exec) {
    static const QString escapable = QStringLiteral("\"`$\\");
    QStringList args;
    QString cur;
    bool quoted = false;
    bool started = false; // "" is an argument of its own
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && escapable.contains(exec[i + 1]))
                cur += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            quoted = started = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Testing started rather than cur keeps an empty quoted argument, while a run of
            // blanks adds none.
            if (started) args << cur;
            cur.clear();
            started = false;
        } else {
            cur += c;
            started = true;
        }
    }
    // Ends the last argument, which no blank follows. With an unclosed quote, the rest of the text
    // belongs to it.
    if (started) args << cur;
    return args;
}

QStringList DesktopEntry::withoutEnvLauncher(const QStringList& args) {
    // The file name is compared, so /usr/bin/env is recognised as well as env.
    if (args.isEmpty() || QFileInfo(args[0]).fileName() != QLatin1String("env")) return args;
    qsizetype i = 1;
    // Stops at the first argument that is neither option nor assignment. For "env -u FOO BAR=1
    // prog x", i goes from 1 to 3 to 4, and "prog x" is returned.
    while (i < args.size()) {
        const QString& a = args[i];
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        // Options whose value is the next argument.
        if (a == QLatin1String("-u") || a == QLatin1String("--unset") || a == QLatin1String("-C") ||
            a == QLatin1String("--chdir")) {
            // When the value is missing this can step past the end; the loop then stops and mid
            // returns an empty list.
            i += 2;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')) || a.contains(QLatin1Char('='))) {
            ++i; // a flag, an option with its value attached, or NAME=value
            continue;
        }
        break;
    }
    return args.mid(i);
}

QString DesktopEntry::findExecutable(const QString& program) {
    if (program.isEmpty()) return {};
    if (QFileInfo(program).isAbsolute()) {
        const QFileInfo info(program);
        // The file test matters because a directory usually has execute permission too.
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace kestrova::platform::linux_
