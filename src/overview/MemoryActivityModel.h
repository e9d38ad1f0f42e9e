#pragma once

#include "overview/MemoryCompositionBar.h"
#include "overview/MonitorFiguresModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// The memory activity panel: the headline figures, the pressure badge, the composition bar and its legend
// (with the part under the pointer), and swap. Colours are theme property names.
class MemoryActivityModel : public kestrova::overview::MonitorFiguresModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    // The raw value of the part under the pointer ("" for none), shared by the bar and the legend.
    Q_PROPERTY(QString hovered READ hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)

    Q_PROPERTY(int rowSpacing READ rowSpacing NOTIFY changed)
    Q_PROPERTY(int traceHeight READ traceHeight NOTIFY changed)
    Q_PROPERTY(QString inUseText READ inUseText NOTIFY changed)
    Q_PROPERTY(QString installedText READ installedText NOTIFY changed)
    Q_PROPERTY(QString spokenForText READ spokenForText NOTIFY changed)
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(QString pressureTint READ pressureTint NOTIFY changed)
    Q_PROPERTY(kestrova::overview::MemoryPressureBadgeStyle pressureBadge READ pressureBadge NOTIFY changed)
    Q_PROPERTY(QString headlineTooltip READ headlineTooltip CONSTANT)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // Per part {part, title, tint, tintOpacity, width, opacity, tooltip, bytesText, detail, explanation,
    // legendTooltip}, widths for a bar `barWidth` wide; `hoveredPart` is the hovered one, else undefined.
    Q_PROPERTY(QVariantList parts READ parts NOTIFY changed)
    Q_PROPERTY(QVariant hoveredPart READ hoveredPart NOTIFY changed)
    Q_PROPERTY(double swapFraction READ swapFraction NOTIFY changed)
    Q_PROPERTY(QString swapUsedText READ swapUsedText NOTIFY changed)
    Q_PROPERTY(bool swapUsed READ swapUsed NOTIFY changed)
    Q_PROPERTY(QString swapAllocatedText READ swapAllocatedText NOTIFY changed)
    Q_PROPERTY(QString swapTooltip READ swapTooltip CONSTANT)
    Q_PROPERTY(bool showsSwapRate READ showsSwapRate NOTIFY changed)
    Q_PROPERTY(QString swapRateText READ swapRateText NOTIFY changed)
    Q_PROPERTY(bool showsSwapSparkline READ showsSwapSparkline NOTIFY changed)
public:
    using MonitorFiguresModel::MonitorFiguresModel;

    QString hovered() const { return hovered_; }
    void setHovered(const QString& part) { set(hovered_, part); }
    double barWidth() const { return barWidth_; }
    void setBarWidth(double width) { set(barWidth_, width); }
    // The pointer entered or left a part's segment or legend entry; leaving clears only the part it names.
    Q_INVOKABLE void enter(const QString& part) { setHovered(part); }
    Q_INVOKABLE void leave(const QString& part);

    int rowSpacing() const;
    int traceHeight() const;
    QString inUseText() const;
    QString installedText() const;
    QString spokenForText() const;
    QString freeText() const;
    QString pressureTint() const;
    MemoryPressureBadgeStyle pressureBadge() const;
    QString headlineTooltip() const;
    QString summary() const;
    QVariantList parts() const;
    QVariant hoveredPart() const;
    double swapFraction() const;
    QString swapUsedText() const;
    bool swapUsed() const;
    QString swapAllocatedText() const;
    QString swapTooltip() const;
    bool showsSwapRate() const;
    QString swapRateText() const;
    bool showsSwapSparkline() const;

private:
    core::ResourceSnapshot snapshot() const;
    core::MemoryComposition composition() const;
    QVariantMap part(MemoryCompositionPart part) const;

    QString hovered_;
    double barWidth_ = 0;
};

} // namespace kestrova::overview
