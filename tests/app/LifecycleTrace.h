/*
 * Captures the Qt log messages of one category so that a test can check which lines were written
 * and in what order. Creating a trace empties the list, enables the category and installs the
 * handler; destroying it puts the previous handler back and clears the filter rules.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

namespace kestrova::test {

// Collects the lifecycle lines the services write ("<Class> <event> <args>") while it lives.
class LifecycleTrace {
public:
    LifecycleTrace() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("com.vond.Kestrova.lifecycle.debug=true"));
        previous_ = qInstallMessageHandler(&LifecycleTrace::handle);
    }
    ~LifecycleTrace() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    LifecycleTrace(const LifecycleTrace&) = delete;
    LifecycleTrace& operator=(const LifecycleTrace&) = delete;

    QStringList all() const { return lines(); }
    // Lines whose text starts with one of the given words.
    QStringList from(const QStringList& classes) const {
        QStringList out;
        for (const QString& line : lines()) {
            if (classes.contains(line.section(u' ', 0, 0))) out.append(line);
        }
        return out;
    }
    // Returns only the first word of each match, unlike from(): for the line "Foo start", ending("
    // start") gives "Foo".
    QStringList ending(const QString& suffix) const {
        QStringList out;
        for (const QString& line : lines()) {
            if (line.endsWith(suffix)) out.append(line.section(u' ', 0, 0));
        }
        return out;
    }
    void clear() { lines().clear(); }

private:
    // Static because a Qt message handler is a plain function without an object pointer; all
    // instances therefore share one list.
    static QStringList& lines() {
        static QStringList store;
        return store;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && qstrcmp(context.category, "com.vond.Kestrova.lifecycle") == 0) lines().append(message);
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace kestrova::test
