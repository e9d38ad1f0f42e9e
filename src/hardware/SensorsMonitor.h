#pragma once

#include "core/FanReading.h"
#include "core/SensorReading.h"
#include "core/TimedMonitor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::platform {
class SensorSource;
class SmcTransport;
} // namespace kestrova::platform

namespace kestrova::hardware {

// The temperature and fan sampler. Each poll reads the system management controller where one exists
// (its fan table and the fixed temperature keys) and every sensor chip the kernel exposes, off the main
// thread, and publishes the plausible readings.
class SensorsMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sensors monitor is one of the program's services")
    Q_PROPERTY(QVariantList fans READ fansList NOTIFY fansChanged)
    Q_PROPERTY(QVariantList temperatures READ temperaturesList NOTIFY temperaturesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Empty while there is no message.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    struct Poll {
        QList<core::FanReading> fans;
        QList<core::SensorReading> temperatures;
        std::optional<QString> message;
    };

    explicit SensorsMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One poll off the main thread, then publication; a call while a poll runs does nothing.
    void refresh();
    // The poll itself; never throws.
    static Poll poll(platform::SmcTransport& smc, platform::SensorSource& chips);

    static const QStringList& temperatureKeys();
    // Both bounds strict, in degrees Celsius.
    static bool plausible(double celsius) { return celsius > 0 && celsius < 200; }
    static QString noSensorsMessage() { return QStringLiteral("No hardware sensors were found."); }

    const QList<core::FanReading>& fans() const { return fans_; }
    const QList<core::SensorReading>& temperatures() const { return temperatures_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& lastError() const { return lastError_; }

    QVariantList fansList() const;
    QVariantList temperaturesList() const;
    QString lastErrorText() const { return lastError_.value_or(QString()); }

signals:
    void fansChanged();
    void temperaturesChanged();
    void lastErrorChanged();
    void isLoadingChanged();
    // After each publication, once every value is in place.
    void pollFinished();

private:
    void publish(const Poll& poll);

    QTimer timer_;
    QList<core::FanReading> fans_;
    QList<core::SensorReading> temperatures_;
    bool isLoading_ = false;
    std::optional<QString> lastError_;
};

} // namespace kestrova::hardware
