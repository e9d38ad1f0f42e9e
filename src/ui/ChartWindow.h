#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::ui {

// The span a history chart covers; stored as the case name in "chartWindow".
enum class ChartWindow { live, day, week };

QString chartWindowName(ChartWindow window);
std::optional<ChartWindow> chartWindowFromName(const QString& name);

// "Last 3 minutes": the live window spans its samples, the others their fixed length.
QString chartWindowSpanLabel(ChartWindow window, int sampleCount, double refreshIntervalSeconds);
// "moment", "89 seconds", "2 minutes", "1 hour", "2 days".
QString chartWindowDurationText(double seconds);
// "62% recorded", "not recorded yet", or nothing when (nearly) the whole span holds data.
std::optional<QString> chartWindowCoverageNote(double coverage);

// The same texts for views.
class ChartWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // An unknown window name reads as live.
    Q_INVOKABLE QString spanLabel(const QString& window, int sampleCount, double refreshIntervalSeconds) const;
    Q_INVOKABLE QString durationText(double seconds) const { return chartWindowDurationText(seconds); }
    // Empty when there is no note.
    Q_INVOKABLE QString coverageNote(double coverage) const {
        return chartWindowCoverageNote(coverage).value_or(QString());
    }
};

} // namespace kestrova::ui
