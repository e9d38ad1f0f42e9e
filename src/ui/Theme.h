#pragma once

#include "core/Tint.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace kestrova::ui {

class DesktopSettings;

// Named colours in their light and dark forms, the label hierarchy and the surfaces.
struct ThemeColors {
    QColor blue, purple, orange, teal, green, indigo, yellow, red, pink, brown, gray, cyan, mint;
    // The same tints as text inks: as dark (light scheme) or as light (dark scheme) as a label needs to read on the
    // window and card grounds, where the tint itself, drawn as a fill, is too faint.
    QColor blueInk, purpleInk, orangeInk, tealInk, greenInk, indigoInk, yellowInk, redInk, pinkInk, brownInk, grayInk,
        cyanInk, mintInk;
    QColor primary, secondary, tertiary, quaternary; // label hierarchy (foreground with alpha)
    QColor window;                                   // the window's background
    QColor secondaryBackground;                      // background style at its secondary level (card fill)
};
ThemeColors themeColors(bool dark);

// True when every digit 0-9 has the same advance in this family at the given weight, so a changing
// number keeps its width.
bool hasTabularDigits(const QString& family, int weight);
// The first family of the candidates that is installed and has tabular digits at every weight the
// interface uses; the last candidate otherwise.
QString pickTabularFamily(const QStringList& candidates);

// The kit's theme, one per process: colours follow light or dark, fonts and text sizes are fixed.
// Text sizes are logical pixels (a point of the design is one logical pixel here).
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // Section tints: the same value may serve two meanings, each keeps its own name.
    Q_PROPERTY(QColor cpuTint READ cpuTint NOTIFY changed)
    Q_PROPERTY(QColor memoryTint READ memoryTint NOTIFY changed)
    Q_PROPERTY(QColor diskTint READ diskTint NOTIFY changed)
    Q_PROPERTY(QColor networkTint READ networkTint NOTIFY changed)
    Q_PROPERTY(QColor gpuTint READ gpuTint NOTIFY changed)
    Q_PROPERTY(QColor performanceTint READ performanceTint NOTIFY changed)
    Q_PROPERTY(QColor efficiencyTint READ efficiencyTint NOTIFY changed)
    Q_PROPERTY(QColor aiTint READ aiTint NOTIFY changed)
    // The desktop's accent colour where its settings portal states one, else the palette's blue.
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue NOTIFY changed)
    Q_PROPERTY(QColor purple READ purple NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor teal READ teal NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor indigo READ indigo NOTIFY changed)
    Q_PROPERTY(QColor yellow READ yellow NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor pink READ pink NOTIFY changed)
    Q_PROPERTY(QColor brown READ brown NOTIFY changed)
    Q_PROPERTY(QColor gray READ gray NOTIFY changed)
    Q_PROPERTY(QColor cyan READ cyan NOTIFY changed)
    Q_PROPERTY(QColor mint READ mint NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor quaternary READ quaternary NOTIFY changed)
    Q_PROPERTY(QColor window READ window NOTIFY changed)
    Q_PROPERTY(QColor secondaryBackground READ secondaryBackground NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // Text styles.
    Q_PROPERTY(int largeTitleSize MEMBER largeTitleSize_ CONSTANT)
    Q_PROPERTY(int titleSize MEMBER titleSize_ CONSTANT)
    Q_PROPERTY(int title2Size MEMBER title2Size_ CONSTANT)
    Q_PROPERTY(int title3Size MEMBER title3Size_ CONSTANT)
    Q_PROPERTY(int headlineSize MEMBER headlineSize_ CONSTANT)
    Q_PROPERTY(int bodySize MEMBER bodySize_ CONSTANT)
    Q_PROPERTY(int calloutSize MEMBER calloutSize_ CONSTANT)
    Q_PROPERTY(int subheadlineSize MEMBER subheadlineSize_ CONSTANT)
    Q_PROPERTY(int footnoteSize MEMBER footnoteSize_ CONSTANT)
    Q_PROPERTY(int captionSize MEMBER captionSize_ CONSTANT)
    Q_PROPERTY(int caption2Size MEMBER caption2Size_ CONSTANT)
public:
    static Theme& instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    bool dark() const { return dark_; }
    // An explicit choice (the screenshot tool, tests) stops following the desktop.
    void setDark(bool dark);
    // Follow the desktop again: its colour scheme when it states one, else the palette's lightness.
    // The scheme comes from the given settings reader (tests), else the process's portal reader.
    void followDesktop(DesktopSettings* desktop = nullptr);

    const ThemeColors& colors() const { return colors_; }
    QColor cpuTint() const { return colors_.blue; }
    QColor memoryTint() const { return colors_.purple; }
    QColor diskTint() const { return colors_.orange; }
    QColor networkTint() const { return colors_.teal; }
    QColor gpuTint() const { return colors_.green; }
    QColor performanceTint() const { return colors_.orange; }
    QColor efficiencyTint() const { return colors_.green; }
    QColor aiTint() const { return colors_.indigo; }
    QColor accent() const;
    QColor blue() const { return colors_.blue; }
    QColor purple() const { return colors_.purple; }
    QColor orange() const { return colors_.orange; }
    QColor teal() const { return colors_.teal; }
    QColor green() const { return colors_.green; }
    QColor indigo() const { return colors_.indigo; }
    QColor yellow() const { return colors_.yellow; }
    QColor red() const { return colors_.red; }
    QColor pink() const { return colors_.pink; }
    QColor brown() const { return colors_.brown; }
    QColor gray() const { return colors_.gray; }
    QColor cyan() const { return colors_.cyan; }
    QColor mint() const { return colors_.mint; }
    QColor primary() const { return colors_.primary; }
    QColor secondary() const { return colors_.secondary; }
    QColor tertiary() const { return colors_.tertiary; }
    QColor quaternary() const { return colors_.quaternary; }
    QColor window() const { return colors_.window; }
    QColor secondaryBackground() const { return colors_.secondaryBackground; }
    QString fontFamily() const;
    // The text sizes C++ painters draw with.
    int calloutSize() const { return calloutSize_; }
    int caption2Size() const { return caption2Size_; }
    // The colour a model's tint stands for, in the current light or dark form; transparent for none.
    Q_INVOKABLE QColor tint(kestrova::core::tint::Tint level) const;
    // The colour with its opacity multiplied (the colour's own alpha is kept in the product).
    Q_INVOKABLE QColor alpha(const QColor& color, double opacity) const;
    // The ink a label in this colour is drawn with: a palette tint's text ink, any other colour as it is.
    // On a ground that stays dark in the light scheme (the floating panel) the dark scheme's ink is taken.
    Q_INVOKABLE QColor ink(const QColor& color, bool darkGround = false) const;

signals:
    void changed();

private:
    explicit Theme(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void apply(bool dark);
    bool desktopPrefersDark() const;

    bool dark_ = false;
    bool followsDesktop_ = true;
    QPointer<DesktopSettings> desktop_; // may be a reader that goes away before the theme
    QMetaObject::Connection desktopConnection_;
    ThemeColors colors_;
    mutable QString fontFamily_;
    int largeTitleSize_ = 26, titleSize_ = 22, title2Size_ = 17, title3Size_ = 15, headlineSize_ = 13,
        bodySize_ = 13, calloutSize_ = 12, subheadlineSize_ = 11, footnoteSize_ = 10, captionSize_ = 10,
        caption2Size_ = 10;
};

} // namespace kestrova::ui
