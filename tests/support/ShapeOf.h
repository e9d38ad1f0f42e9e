#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <gtest/gtest.h>

namespace kestrova::test {

// Checks a test's stand-in against the real service it stands in for: each property the stand-in declares
// or sets dynamically exists on the real class with the same type and, where the real one notifies, with
// a change signal; each signal and public invokable exists there with the same signature. So a stand-in
// cannot drift from the names the code under test reaches.
inline void expectShape(const QMetaObject& real, const QObject& standIn) {
    const QMetaObject* mine = standIn.metaObject();
    const char* realName = real.className();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mine->propertyCount(); ++i) {
        const QMetaProperty p = mine->property(i);
        const int at = real.indexOfProperty(p.name());
        EXPECT_GE(at, 0) << realName << " has no property " << p.name();
        if (at < 0) continue;
        const QMetaProperty r = real.property(at);
        EXPECT_EQ(QByteArray(p.typeName()), QByteArray(r.typeName())) << realName << "." << p.name();
        EXPECT_EQ(p.hasNotifySignal(), r.hasNotifySignal()) << realName << "." << p.name() << " notifies";
    }
    for (const QByteArray& name : standIn.dynamicPropertyNames())
        EXPECT_GE(real.indexOfProperty(name.constData()), 0) << realName << " has no property " << name.constData();
    for (int i = QObject::staticMetaObject.methodCount(); i < mine->methodCount(); ++i) {
        const QMetaMethod m = mine->method(i);
        if (m.methodType() != QMetaMethod::Signal && m.access() != QMetaMethod::Public) continue;
        const int at = real.indexOfMethod(m.methodSignature().constData());
        EXPECT_GE(at, 0) << realName << " has no " << m.methodSignature().constData();
        if (at >= 0) {
            EXPECT_EQ(real.method(at).methodType(), m.methodType()) << realName << "::" << m.methodSignature().constData();
        }
    }
}

template <typename Real> void expectShapeOf(const QObject& standIn) { expectShape(Real::staticMetaObject, standIn); }

} // namespace kestrova::test
