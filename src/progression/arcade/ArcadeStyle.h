#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QQmlEngine>
#include <QList>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace kestrova::arcade {

// The colours and the stillness flag the arcade views draw with. This library sits below the interface
// kit, so the kit pushes its theme and its reduce-motion flag in here rather than being imported.
class ArcadeStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor panelFill READ panelFill NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(bool still READ still NOTIFY stillChanged)
    // The kit's soft spring, as an easing curve and a duration in milliseconds.
    Q_PROPERTY(QEasingCurve softSpring READ softSpring NOTIFY stillChanged)
    Q_PROPERTY(int softSpringDuration READ softSpringDuration NOTIFY stillChanged)
    // A QML file of the kit that draws a symbol name (properties symbol, size, color); empty until the
    // kit gives one, and the arcade views then draw no symbol.
    Q_PROPERTY(QUrl symbolView READ symbolView NOTIFY changed)
    Q_PROPERTY(bool hasSymbolView READ hasSymbolView NOTIFY changed)
public:
    static ArcadeStyle& instance();
    static ArcadeStyle* create(QQmlEngine*, QJSEngine*);

    struct Palette {
        QColor primary, secondary, red, panelFill, accent, muted;
        QString fontFamily;
        QColor orange{QColor::fromRgbF(1.0f, 0.58f, 0.0f)}, green{QColor::fromRgbF(0.2f, 0.78f, 0.35f)};
    };
    void setPalette(const Palette& palette);
    void setStill(bool still);
    void setSoftSpring(const QEasingCurve& curve, int durationMs);
    void setSymbolView(const QUrl& url);
    QUrl symbolView() const { return symbolView_; }
    bool hasSymbolView() const { return !symbolView_.isEmpty(); }
    QEasingCurve softSpring() const { return softSpring_; }
    int softSpringDuration() const { return softSpringDuration_; }

    QColor primary() const { return palette_.primary; }
    QColor secondary() const { return palette_.secondary; }
    QColor red() const { return palette_.red; }
    QColor panelFill() const { return palette_.panelFill; }
    QColor accent() const { return palette_.accent; }
    QColor muted() const { return palette_.muted; }
    QColor orange() const { return palette_.orange; }
    QColor green() const { return palette_.green; }
    QString fontFamily() const { return palette_.fontFamily; }
    bool still() const { return still_; }

signals:
    void changed();
    void stillChanged();

private:
    explicit ArcadeStyle(QObject* parent = nullptr);
    Palette palette_;
    bool still_ = false;
    QEasingCurve softSpring_{QEasingCurve::InOutCubic}; // until the kit pushes its own
    int softSpringDuration_ = 450;
    QUrl symbolView_;
};

// The geometry of ArcadeGeometry.h for QML. Optional inputs are passed as undefined (or null).
class ArcadeGeometryQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ArcadeGeometry)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString outline(double width, double height, double cut) const;
    Q_INVOKABLE QString brackets(double width, double height, double arm, double inset) const;
    Q_INVOKABLE double panelPadding(int density, const QVariant& padding) const;
    Q_INVOKABLE int segmentCount(double width, const QVariant& segments) const;
    Q_INVOKABLE double spacing(double height) const;
    Q_INVOKABLE int litCount(double fraction, int count) const;
    Q_INVOKABLE double segmentWidth(double width, int count, double spacing) const;
    // 0 lit, 1 unlit, 2 red lit, 3 red unlit.
    Q_INVOKABLE int segmentTone(int index, int count, int lit, const QVariant& redline) const;
    // The marker's left edge, or -1 when no marker shows.
    Q_INVOKABLE double peakOffset(const QVariant& peak, double fraction, double width) const;
    Q_INVOKABLE double safeFraction(double fraction) const;
};

// Absent for undefined, null or a value that is not a number.
std::optional<double> optionalNumber(const QVariant& value);

} // namespace kestrova::arcade
