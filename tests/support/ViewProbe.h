#pragma once

#include <QEventLoop>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QTimer>

namespace kestrova::test {

// Runs the event loop for `ms` milliseconds, so views bind, lay out and draw.
inline void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every item below `item` named `name` that is shown (it and its ancestors visible).
inline QList<QQuickItem*> shown(QQuickItem* item, const QString& name) {
    QList<QQuickItem*> out;
    if (!item || !item->isVisible()) return out;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem* child : item->childItems()) out += shown(child, name);
    return out;
}

} // namespace kestrova::test
