/*
 * Works out which colours and which font family the interface draws with. Theme holds one
 * ThemeColors set at a time: a scheme set by setDark() or read from the desktop by followDesktop()
 * ends in apply(), which rebuilds the set and emits changed(). tint() and ink() answer from that
 * set, while accent() asks the desktop's preferences first. followsDesktop_ decides whether later
 * desktop or palette changes may switch the scheme. The font is settled apart from this, by
 * measuring digit widths when fontFamily() is first asked.
 */
#include "ui/Theme.h"

#include "ui/DesktopSettings.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include <array>
#include <utility>

namespace kestrova::ui {
namespace {

// Splits 0xRRGGBB into its bytes: 0x0068DA becomes red 0, green 104 and blue 218, fully opaque.
QColor rgb(unsigned hex) { return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Weights the interface draws text in: regular, medium, semibold, bold, heavy.
constexpr int kWeights[] = {400, 500, 600, 700, 800};

} // namespace

ThemeColors themeColors(bool dark) {
    ThemeColors c;
    if (!dark) {
        c.blue = rgb(0x0068DA), c.purple = rgb(0xAF52DE), c.orange = rgb(0xFF9500), c.teal = rgb(0x30B0C7);
        c.green = rgb(0x34C759), c.indigo = rgb(0x5856D6), c.yellow = rgb(0xFFCC00), c.red = rgb(0xFF3B30);
        c.pink = rgb(0xFF2D55), c.brown = rgb(0xA2845E), c.gray = rgb(0x8E8E93), c.cyan = rgb(0x32ADE6);
        c.mint = rgb(0x00C7BE);
        // Each ink reads at 4.5:1 on the window and on a capsule of its own tint.
        c.blueInk = rgb(0x0057B5), c.purpleInk = rgb(0x8E25C3), c.orangeInk = rgb(0x8F5300), c.tealInk = rgb(0x1D6B79);
        c.greenInk = rgb(0x1E7233), c.indigoInk = rgb(0x4846D2), c.yellowInk = rgb(0x8A5E00), c.redInk = rgb(0xBA0A00);
        c.pinkInk = rgb(0xB90024), c.brownInk = rgb(0x725C41), c.grayInk = rgb(0x5F5F63), c.cyanInk = rgb(0x126991);
        c.mintInk = rgb(0x006E69);
        // Secondary and tertiary text reads at 4.5:1 or more on every grey the interface lays under it.
        c.primary = withAlpha(rgb(0x000000), 0.85);
        c.secondary = withAlpha(rgb(0x3C3C43), 0.84);
        c.tertiary = withAlpha(rgb(0x3C3C43), 0.77);
        c.quaternary = withAlpha(rgb(0x3C3C43), 0.18);
        c.window = rgb(0xF2F2F5);
        c.secondaryBackground = rgb(0xFFFFFF);
    } else {
        // The blue is a shade deeper than the text inks so white labels on it still read.
        c.blue = rgb(0x0A70E0), c.purple = rgb(0xBF5AF2), c.orange = rgb(0xFF9F0A), c.teal = rgb(0x40C8E0);
        c.green = rgb(0x30D158), c.indigo = rgb(0x5E5CE6), c.yellow = rgb(0xFFD60A), c.red = rgb(0xFF453A);
        c.pink = rgb(0xFF375F), c.brown = rgb(0xAC8E68), c.gray = rgb(0x8E8E93), c.cyan = rgb(0x64D2FF);
        c.mint = rgb(0x63E6E2);
        // Inks copied from a tint, such as the orange one, need that tint assigned first, so these
        // lines must stay below the tints.
        c.blueInk = rgb(0x57AAFF), c.purpleInk = rgb(0xD189F6), c.orangeInk = c.orange, c.tealInk = c.teal;
        c.greenInk = c.green, c.indigoInk = rgb(0xA09EF0), c.yellowInk = c.yellow, c.redInk = rgb(0xFF7F77);
        c.pinkInk = rgb(0xFF7C96), c.brownInk = rgb(0xBAA282), c.grayInk = rgb(0xA5A5A9), c.cyanInk = c.cyan;
        c.mintInk = c.mint;
        c.primary = withAlpha(rgb(0xFFFFFF), 0.85);
        c.secondary = withAlpha(rgb(0xEBEBF5), 0.72);
        c.tertiary = withAlpha(rgb(0xEBEBF5), 0.58);
        c.quaternary = withAlpha(rgb(0xEBEBF5), 0.16);
        c.window = rgb(0x1C1C1E);
        c.secondaryBackground = rgb(0x2C2C2E);
    }
    return c;
}

bool hasTabularDigits(const QString& family, int weight) {
    // Qt substitutes another font for an unknown family, and the widths measured would then belong
    // to the substitute.
    if (!QFontDatabase::families().contains(family)) return false;
    QFont font(family);
    font.setPixelSize(40);
    font.setWeight(static_cast<QFont::Weight>(weight));
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // Digits count as tabular when each is as wide as the zero, within 0.01 pixel at a size of 40.
    for (char d = '1'; d <= '9'; ++d)
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(d)) - zero) > 0.01) return false;
    return true;
}

QString pickTabularFamily(const QStringList& candidates) {
    for (const QString& family : candidates) {
        bool all = true;
        // Once one weight fails, the && skips measuring the remaining ones.
        for (int weight : kWeights) all = all && hasTabularDigits(family, weight);
        if (all) return family;
    }
    // When no candidate passes, the last one is used although it failed, so the list should end
    // with the preferred fallback.
    return candidates.isEmpty() ? QString() : candidates.last();
}

Theme::Theme(QObject* parent) : QObject(parent) {
    // qGuiApp is null when no application object exists yet; the palette events are then not
    // watched.
    if (qGuiApp) qGuiApp->installEventFilter(this);
    // Fills colors_ before the constructor returns, because the first apply() runs whatever the
    // scheme is.
    followDesktop();
}

Theme& Theme::instance() {
    // Allocated once and never deleted, so the reference stays valid until the process ends.
    static Theme* theme = new Theme; // shared by every engine of the process
    return *theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    // A QML engine would otherwise own the singleton it gets from create() and delete it on
    // shutdown, although other engines still use it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString Theme::fontFamily() const {
    // Roboto and DejaVu Sans draw digits of one width by default; Qt 6.4 cannot switch on the
    // tabular-figures feature of a font whose default digits are proportional (Inter's are).
    if (fontFamily_.isEmpty())
        fontFamily_ = pickTabularFamily({QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")});
    return fontFamily_;
}

QColor Theme::alpha(const QColor& color, double opacity) const {
    // Scales the opacity the colour already has: 0.5 applied to a text colour of alpha 0.8 gives
    // 0.4.
    return withAlpha(color, color.alphaF() * opacity);
}

namespace {
// Each tint beside its text ink.
std::array<std::pair<QColor, QColor>, 13> inkPairs(const ThemeColors& c) {
    return {{{c.blue, c.blueInk}, {c.purple, c.purpleInk}, {c.orange, c.orangeInk}, {c.teal, c.tealInk},
             {c.green, c.greenInk}, {c.indigo, c.indigoInk}, {c.yellow, c.yellowInk}, {c.red, c.redInk},
             {c.pink, c.pinkInk}, {c.brown, c.brownInk}, {c.gray, c.grayInk}, {c.cyan, c.cyanInk},
             {c.mint, c.mintInk}}};
}
} // namespace

QColor Theme::ink(const QColor& color, bool darkGround) const {
    // own and onDark are matched by index, which holds because both come from inkPairs() in the
    // same order.
    const auto own = inkPairs(colors_);
    // On a surface that is dark in either scheme a tint reads in the dark scheme's ink.
    static const auto onDark = inkPairs(themeColors(true));
    // rgb() leaves the alpha out, so a translucent tint still finds its ink, and the ink takes
    // over that alpha. A colour that is no tint of the current scheme is returned as it came.
    for (std::size_t i = 0; i < own.size(); ++i)
        if (own[i].first.rgb() == color.rgb())
            return withAlpha(darkGround ? onDark[i].second : own[i].second, color.alphaF());
    return color;
}

void Theme::setDark(bool dark) {
    // From here on desktop changes leave the scheme alone, until followDesktop() is called again.
    followsDesktop_ = false;
    apply(dark);
}

void Theme::followDesktop(DesktopSettings* desktop) {
    DesktopSettings* source = desktop ? desktop : &DesktopSettings::instance();
    // Calling again with the same source keeps the one connection; a new source replaces the old,
    // so a former one can no longer switch the scheme.
    if (source != desktop_) {
        disconnect(desktopConnection_);
        desktop_ = source;
        desktopConnection_ = connect(desktop_, &DesktopSettings::preferencesChanged, this, [this] {
            if (followsDesktop_) apply(desktopPrefersDark());
            emit changed(); // the accent colour may have changed without the scheme
        });
    }
    // Set before the scheme is read, so a call after setDark() resumes following even when the
    // source is unchanged.
    followsDesktop_ = true;
    apply(desktopPrefersDark());
}

QColor Theme::tint(core::Tint level) const {
    using core::Tint;
    switch (level) {
    case Tint::none: return QColor(Qt::transparent);
    case Tint::blue: return colors_.blue;
    case Tint::purple: return colors_.purple;
    case Tint::orange: return colors_.orange;
    case Tint::teal: return colors_.teal;
    case Tint::green: return colors_.green;
    case Tint::indigo: return colors_.indigo;
    case Tint::yellow: return colors_.yellow;
    case Tint::red: return colors_.red;
    case Tint::pink: return colors_.pink;
    case Tint::brown: return colors_.brown;
    case Tint::gray: return colors_.gray;
    case Tint::cyan: return colors_.cyan;
    case Tint::mint: return colors_.mint;
    case Tint::primary: return colors_.primary;
    case Tint::secondary: return colors_.secondary;
    case Tint::tertiary: return colors_.tertiary;
    case Tint::quaternary: return colors_.quaternary;
    case Tint::accent: return accent();
    case Tint::cpu: return cpuTint();
    case Tint::memory: return memoryTint();
    case Tint::disk: return diskTint();
    case Tint::network: return networkTint();
    case Tint::gpu: return gpuTint();
    case Tint::performance: return performanceTint();
    case Tint::efficiency: return efficiencyTint();
    case Tint::ai: return aiTint();
    }
    // Reached only by a value without a case above. Leaving out a default lets the compiler warn
    // when a new enumerator is not handled.
    return QColor(Qt::transparent);
}

QColor Theme::accent() const {
    // An accent stated by the desktop wins in either scheme; the scheme's own blue stands in when
    // there is none.
    if (desktop_)
        if (const auto& stated = desktop_->preferences().accentColor) return *stated;
    return colors_.blue;
}

bool Theme::desktopPrefersDark() const {
    // The desktop's stated preference comes first. The ui:: is needed because this method hides
    // the free function of the same name.
    if (desktop_)
        if (const auto stated = ui::desktopPrefersDark(desktop_->preferences())) return *stated;
    if (!qGuiApp) return false;
    // Lightness runs from 0 to 255, so a window of 0x1C1C1E, at 29, counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees events of other objects too, hence the check of
    // watched. The event is passed on, not consumed.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && followsDesktop_)
        apply(desktopPrefersDark());
    return QObject::eventFilter(watched, event);
}

void Theme::apply(bool dark) {
    // A default QColor is invalid, which marks the first call: it must fill colors_ even if dark
    // already equals dark_.
    const bool first = !colors_.primary.isValid();
    if (!first && dark == dark_) return;
    dark_ = dark;
    colors_ = themeColors(dark);
    // Emitted last, so that listeners reading colours from their handler get the new set.
    emit changed();
}

} // namespace kestrova::ui
