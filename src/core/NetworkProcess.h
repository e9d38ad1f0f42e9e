#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kestrova::core {

// One process's network traffic in one sample of the per-process traffic listing.
struct NetworkProcess {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariant pid READ pidOrNull)
    Q_PROPERTY(quint64 totalIn MEMBER totalIn)
    Q_PROPERTY(quint64 totalOut MEMBER totalOut)
    Q_PROPERTY(double rateIn MEMBER rateIn)
    Q_PROPERTY(double rateOut MEMBER rateOut)
    Q_PROPERTY(quint64 retransmittedBytes MEMBER retransmittedBytes)
    Q_PROPERTY(quint64 duplicateBytes MEMBER duplicateBytes)
    Q_PROPERTY(quint64 outOfOrderBytes MEMBER outOfOrderBytes)
    Q_PROPERTY(qint64 connectionCount MEMBER connectionCount)
    Q_PROPERTY(QVariant bestRoundTripMillis READ bestRoundTripOrNull)
    Q_PROPERTY(QStringList interfaceNames MEMBER interfaceNames)
public:
    QString id; // the listing line's key: name and process identifier
    QString name;
    std::optional<qint64> pid;
    quint64 totalIn = 0;
    quint64 totalOut = 0;
    double rateIn = 0; // bytes per second
    double rateOut = 0;
    // The fields below are changeable: the monitor fills them from the process's connections.
    quint64 retransmittedBytes = 0;
    quint64 duplicateBytes = 0;
    quint64 outOfOrderBytes = 0;
    qint64 connectionCount = 0;
    std::optional<double> bestRoundTripMillis;
    QStringList interfaceNames; // each once, sorted

    QString identity() const { return id; }
    QVariant pidOrNull() const { return pid ? QVariant(*pid) : QVariant(); }
    QVariant bestRoundTripOrNull() const {
        return bestRoundTripMillis ? QVariant(*bestRoundTripMillis) : QVariant();
    }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::NetworkProcess)
