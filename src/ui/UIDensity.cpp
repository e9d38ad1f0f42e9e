/*
 * Turns the stored density text into a step, and a step into the metrics that views lay out with.
 * DensityQml reads the setting again when its key changes, while DensityScope follows the density
 * property of the window its item is in. Integers from outside pass through densityFromInt, so an
 * unknown number lands on comfortable instead of outside the enum.
 */
#include "ui/UIDensity.h"

#include "core/UserDefaults.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

namespace kestrova::ui {

QString rawValue(UIDensity density) {
    switch (density) {
    case UIDensity::compact: return QStringLiteral("compact");
    case UIDensity::cozy: return QStringLiteral("cozy");
    case UIDensity::comfortable: break;
    }
    return QStringLiteral("comfortable");
}

std::optional<UIDensity> densityFromRaw(const QString& raw) {
    for (UIDensity d : kAllDensities)
        if (rawValue(d) == raw) return d;
    return std::nullopt;
}

UIDensity densityFromSetting(const std::optional<QString>& stored) {
    if (!stored) return UIDensity::comfortable;
    return densityFromRaw(*stored).value_or(UIDensity::cozy); // the middle step for an unknown text
}

UIDensity storedDensity() {
    return densityFromSetting(core::UserDefaults::standard().stringValue(QStringLiteral("uiDensity")));
}

UIDensity densityFromInt(int value) {
    switch (value) {
    case 0: return UIDensity::compact;
    case 1: return UIDensity::cozy;
    default: return UIDensity::comfortable;
    }
}

DensityMetrics densityMetrics(UIDensity density) {
    switch (density) {
    // The numbers are matched by position, so a member added or moved in DensityMetrics has to be
    // followed in each list. Cozy and comfortable differ only in the first and eighth: 14 and 10
    // against 18 and 12.
    case UIDensity::compact: return {10, 4, 10, 0.4, 6, 2, 5, 8, 4, 8, 48, 4, 12, true, 16};
    case UIDensity::cozy: return {14, 5, 11, 0.6, 8, 3, 8, 10, 8, 12, 58, 5, 14, false, 22};
    case UIDensity::comfortable: break;
    }
    return {18, 5, 11, 0.6, 8, 3, 8, 12, 8, 12, 58, 5, 14, false, 22};
}

QVariantMap toVariantMap(const DensityMetrics& m) {
    return {{QStringLiteral("cardPadding"), m.cardPadding},
            {QStringLiteral("labelSpacing"), m.labelSpacing},
            {QStringLiteral("labelTextSize"), m.labelTextSize},
            {QStringLiteral("labelTracking"), m.labelTracking},
            {QStringLiteral("chipPaddingH"), m.chipPaddingH},
            {QStringLiteral("chipPaddingV"), m.chipPaddingV},
            {QStringLiteral("sectionHeaderSpacing"), m.sectionHeaderSpacing},
            {QStringLiteral("sectionContentSpacing"), m.sectionContentSpacing},
            {QStringLiteral("tileRowSpacing"), m.tileRowSpacing},
            {QStringLiteral("tileValueRowSpacing"), m.tileValueRowSpacing},
            {QStringLiteral("tileGaugeDiameter"), m.tileGaugeDiameter},
            {QStringLiteral("tileGaugeRing"), m.tileGaugeRing},
            {QStringLiteral("tileGlyphSize"), m.tileGlyphSize},
            {QStringLiteral("tileValueIsTitle2"), m.tileValueIsTitle2},
            {QStringLiteral("tileSparklineHeight"), m.tileSparklineHeight}};
}

DensityQml::DensityQml(QObject* parent) : QObject(parent), setting_(storedDensity()) {
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key != QLatin1String("uiDensity")) return;
        const UIDensity next = storedDensity();
        // Different texts can map to the same step, as two unknown ones both give cozy, and then
        // nothing is announced.
        if (next == setting_) return;
        setting_ = next;
        emit settingChanged();
    });
}

QVariantMap DensityQml::metrics(int density) const { return toVariantMap(densityMetrics(densityFromInt(density))); }

int DensityQml::parse(const QVariant& stored) const {
    // Only stored text is a setting; a flag or number would otherwise read as an unknown text.
    if (stored.typeId() != QMetaType::QString) return static_cast<int>(densityFromSetting(std::nullopt));
    return static_cast<int>(densityFromSetting(stored.toString()));
}

QString DensityQml::name(int density) const { return rawValue(densityFromInt(density)); }

DensityScope::DensityScope(QObject* attachee) : QObject(attachee), item_(qobject_cast<QQuickItem*>(attachee)) {
    if (!item_) return;
    connect(item_, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) { watch(w); });
    // windowChanged reports later moves only, so a window the item already has is taken up here.
    watch(item_->window());
}

void DensityScope::watch(QQuickWindow* window) {
    // Without this, the previous window would go on triggering refresh after the item has moved to
    // another.
    if (windowConnection_) disconnect(windowConnection_);
    window_ = window;
    if (window_) {
        // Looked up by name at run time, so a density property declared in QML is found too.
        // Without the property or its notify signal nothing is connected, and the value is read
        // just once below.
        const int index = window_->metaObject()->indexOfProperty("density");
        if (index >= 0) {
            const QMetaProperty property = window_->metaObject()->property(index);
            if (property.hasNotifySignal()) {
                // Found by its exact signature, so refresh has to remain a slot without
                // parameters.
                const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
                windowConnection_ = connect(window_, property.notifySignal(), this, slot);
            }
        }
    }
    // Also runs for a null window, which takes the density back to comfortable.
    refresh();
}

void DensityScope::refresh() {
    int next = static_cast<int>(UIDensity::comfortable);
    if (window_) {
        const QVariant value = window_->property("density");
        bool ok = false;
        const int n = value.toInt(&ok);
        // A missing property is invalid and a text such as "compact" fails toInt, so both leave
        // comfortable; the number 0 gives compact.
        if (value.isValid() && ok) next = static_cast<int>(densityFromInt(n));
    }
    if (next == density_) return;
    density_ = next;
    emit densityChanged();
}

} // namespace kestrova::ui
