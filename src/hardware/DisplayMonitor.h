#pragma once

#include "core/TimedMonitor.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QScreen;
namespace kestrova::platform {
struct DisplayOutput;
struct OutputMode;
} // namespace kestrova::platform

namespace kestrova::hardware {

struct DisplayInfo {
    quint32 id = 0;
    QString name;
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    qint64 pointWidth = 0;
    qint64 pointHeight = 0;
    double refreshHz = 60;
    bool refreshIsReported = false;
    qint64 bitsPerPixel = 32;
    bool isBuiltin = false;
    bool isMain = false;
    bool isAsleep = false;
    std::optional<quint32> mirrorsDisplayID;
    bool isHDR = false;
    double widthMM = 0;
    double heightMM = 0;
    bool operator==(const DisplayInfo&) const = default;

    // "1920 × 1080 · 60 Hz", with " (assumed)" when the rate was not reported.
    QString modeText() const;
    // Bytes per second this display scans out.
    double scanoutRate() const;
};

// One screen as the window system reports it.
struct ScreenReading {
    QString name;          // the output's name, "eDP-1", "HDMI-1"
    QString manufacturer;
    QString model;
    QString serialNumber;
    QRect geometry;        // in points
    double devicePixelRatio = 1;
    double refreshRate = 0;
    QSizeF physicalSizeMM;
    bool isPrimary = false;
};

// The display sampler: the window system's screens, named and classed by the DRM connectors behind them.
class DisplayMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The display monitor is one of the program's services")
public:
    explicit DisplayMonitor(QObject* parent = nullptr);
    ~DisplayMonitor() override;

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    void refresh();
    QList<DisplayInfo> readDisplays() const;
    const QList<DisplayInfo>& displays() const { return displays_; }
    double scanoutBytesPerSecond() const;

    // The screens to describe; the default reads the application's screens. Tests give their own.
    std::function<QList<ScreenReading>()> screenSource;

    // `modes` are the X server's modes of its outputs (none off X11): where a screen's output is among
    // them, its mode decides whether the rate was reported.
    static QList<DisplayInfo> describe(const QList<ScreenReading>& screens,
                                       const QList<platform::DisplayOutput>& outputs,
                                       const QList<platform::OutputMode>& modes = {});
    static quint32 idFor(const QString& screenName);

    void setDisplays(QList<DisplayInfo> displays);

signals:
    void displaysChanged();

private:
    void watchScreen(QScreen* screen);

    QTimer timer_;
    QList<DisplayInfo> displays_;
    QList<QMetaObject::Connection> observer_;
};

} // namespace kestrova::hardware
