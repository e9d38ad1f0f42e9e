#pragma once

#include "ui/arcade/ArcadeGeometry.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace kestrova::ui {

enum class UIDensity { compact, cozy, comfortable };
static_assert(int(UIDensity::compact) == arcade::kDensityCompact &&
              int(UIDensity::cozy) == arcade::kDensityCozy &&
              int(UIDensity::comfortable) == arcade::kDensityComfortable);

inline constexpr UIDensity kAllDensities[] = {UIDensity::compact, UIDensity::cozy, UIDensity::comfortable};

QString rawValue(UIDensity density);
std::optional<UIDensity> densityFromRaw(const QString& raw);
// What the "uiDensity" setting means: absent → comfortable; a text naming no case → cozy.
UIDensity densityFromSetting(const std::optional<QString>& stored);
// Reads the store's "uiDensity".
UIDensity storedDensity();

// The card theme's metrics (points), one row per density.
struct DensityMetrics {
    double cardPadding;
    double labelSpacing;
    double labelTextSize;
    double labelTracking;
    double chipPaddingH;
    double chipPaddingV;
    double sectionHeaderSpacing;
    double sectionContentSpacing;
    double tileRowSpacing;
    double tileValueRowSpacing;
    double tileGaugeDiameter;
    double tileGaugeRing;
    double tileGlyphSize;
    bool tileValueIsTitle2; // compact uses title 2, the others title
    double tileSparklineHeight;
};
DensityMetrics densityMetrics(UIDensity density);
QVariantMap toVariantMap(const DensityMetrics& metrics);

// The enumeration for QML: UIDensity.Compact, UIDensity.Cozy, UIDensity.Comfortable.
class UIDensityEnum : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UIDensity)
    QML_UNCREATABLE("UIDensity is an enumeration")
public:
    enum Value { Compact = 0, Cozy = 1, Comfortable = 2 };
    Q_ENUM(Value)
};

// The density setting and the metric tables for QML. A window root binds
// `property int density: Density.setting` (that is the injector); components read DensityScope.density.
class DensityQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Density)
    QML_SINGLETON
    Q_PROPERTY(int setting READ setting NOTIFY settingChanged)
public:
    explicit DensityQml(QObject* parent = nullptr);
    int setting() const { return static_cast<int>(setting_); }
    Q_INVOKABLE QVariantMap metrics(int density) const;
    Q_INVOKABLE int parse(const QVariant& stored) const;
    Q_INVOKABLE QString name(int density) const;

signals:
    void settingChanged();

private:
    UIDensity setting_;
};

// Attached to any item: `DensityScope.density` is the "density" property of the item's window, or
// comfortable where the window has none (no injector above the view).
class DensityScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DensityScope is an attached property")
    QML_ATTACHED(kestrova::ui::DensityScope) // spelt whole: the QML tools look the name up as written
    Q_PROPERTY(int density READ density NOTIFY densityChanged)
public:
    explicit DensityScope(QObject* attachee);
    static DensityScope* qmlAttachedProperties(QObject* object) { return new DensityScope(object); }
    int density() const { return density_; }

signals:
    void densityChanged();

private slots:
    void refresh();

private:
    void watch(QQuickWindow* window);
    QPointer<QQuickItem> item_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection windowConnection_;
    int density_ = static_cast<int>(UIDensity::comfortable);
};

// Clamps any integer to a density step; unknown values read as comfortable.
UIDensity densityFromInt(int value);

} // namespace kestrova::ui
