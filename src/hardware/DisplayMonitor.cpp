/*
 * Joins the window system's screens with connector readings and their EDID data to produce a
 * sorted list of DisplayInfo. A refresh collects the screens, outputs and X modes, passes them
 * through the static describe(), then stores the list and emits displaysChanged. start() refreshes
 * at once; after that, timer ticks and screen signals post further refreshes through the event
 * loop. The connections made by start() collect in observer_, which stop() empties.
 */
#include "hardware/DisplayMonitor.h"

#include "core/LifecycleLog.h"
#include "hardware/EdidInfo.h"
#include "platform/DisplayOutputs.h"
#include "platform/Port.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace kestrova::hardware {
using core::lifecycle;

namespace {

// Pairs a connector reading with its EDID, parsed once so that matching several screens does not
// parse it again. The EDID is empty when EdidInfo::parse refuses the bytes.
struct Output {
    platform::DisplayOutput raw;
    std::optional<EdidInfo> edid;
};

// X11 names an HDMI output "HDMI-1" where the kernel says "HDMI-A-1".
QString normalisedConnector(QString name) {
    name.replace(QStringLiteral("HDMI-A-"), QStringLiteral("HDMI-"));
    return name;
}

// The prefixes are case-sensitive and anchored at the start: "eDP-1" is built in, "DP-1" is not.
bool isBuiltinConnector(const QString& name) {
    return name.startsWith(QStringLiteral("eDP")) || name.startsWith(QStringLiteral("LVDS")) ||
           name.startsWith(QStringLiteral("DSI"));
}

bool isPnpId(const QString& text) {
    return text.size() == 3 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// Qt reads the same EDID: the model is the name descriptor (else the product code in hex), the serial
// the serial descriptor (else the number), the maker a vendor name or the three-letter id.
bool edidMatches(const ScreenReading& s, const EdidInfo& e) {
    // An empty model would equal an empty EDID name, so two unknowns would pass as a match.
    if (s.model.isEmpty()) return false;
    // Product code 2587 matches as "a1b" or as "2587".
    const bool model = s.model == e.name || s.model == QString::number(e.productCode, 16) ||
                       s.model == QString::number(e.productCode);
    // A missing serial is accepted, but a differing one rejects the pair, which keeps two monitors
    // of the same model apart.
    const bool serial = s.serialNumber.isEmpty() || s.serialNumber == e.serialText ||
                        s.serialNumber == QString::number(e.serialNumber);
    // A full vendor name cannot be compared with the EDID's three letters, so only a three-capital
    // id can rule a match out.
    const bool maker = s.manufacturer.isEmpty() || !isPnpId(s.manufacturer) || s.manufacturer == e.manufacturer;
    return model && serial && maker;
}

// Tries the strongest evidence first: EDID identity, then connector name, then the sole remaining
// pair. The result points into `outputs`, so that list must outlive it and stay unchanged; null
// means no output was found.
const Output* matchOutput(const ScreenReading& s, const QList<Output>& outputs, bool onlyPair) {
    for (const Output& o : outputs)
        if (o.raw.connected && o.edid && edidMatches(s, *o.edid)) return &o;
    for (const Output& o : outputs)
        if (!s.name.isEmpty() && normalisedConnector(o.raw.connector) == normalisedConnector(s.name)) return &o;
    if (onlyPair)
        for (const Output& o : outputs)
            if (o.raw.connected) return &o;
    return nullptr;
}

QList<ScreenReading> applicationScreens() {
    QList<ScreenReading> out;
    // Without a GUI application there are no screens to ask for, and the empty list makes
    // readDisplays() return early.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        ScreenReading r;
        r.name = screen->name();
        r.manufacturer = screen->manufacturer();
        r.model = screen->model();
        r.serialNumber = screen->serialNumber();
        r.geometry = screen->geometry();
        r.devicePixelRatio = screen->devicePixelRatio();
        r.refreshRate = screen->refreshRate();
        r.physicalSizeMM = screen->physicalSize();
        r.isPrimary = screen == primary;
        out.append(r);
    }
    return out;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Null means no mode is known for the screen, and describe() then keeps the rate Qt gave.
const platform::OutputMode* modeOf(const ScreenReading& s, const QList<platform::OutputMode>& modes) {
    if (s.name.isEmpty()) return nullptr;
    for (const platform::OutputMode& m : modes)
        if (normalisedConnector(m.output) == normalisedConnector(s.name)) return &m;
    return nullptr;
}

} // namespace

QString DisplayInfo::modeText() const {
    QString text = QStringLiteral("%1 × %2 · %3 Hz").arg(pixelWidth).arg(pixelHeight).arg(refreshHz, 0, 'f', 0);
    if (!refreshIsReported) text += QStringLiteral(" (assumed)");
    return text;
}

// Widening to double before multiplying avoids integer overflow. 1920 × 1080 at 32 bits and 60 Hz
// gives 497,664,000 bytes per second.
double DisplayInfo::scanoutRate() const {
    return double(pixelWidth) * double(pixelHeight) * double(bitsPerPixel) / 8.0 * refreshHz;
}

DisplayMonitor::DisplayMonitor(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { QMetaObject::invokeMethod(this, &DisplayMonitor::refresh, Qt::QueuedConnection); });
    qCDebug(lifecycle).noquote() << "DisplayMonitor constructed";
}

DisplayMonitor::~DisplayMonitor() {
    for (const auto& c : observer_) disconnect(c);
}

// An empty name would return the bare starting value, so describe() passes "screen-0", "screen-1"
// and so on for nameless screens.
quint32 DisplayMonitor::idFor(const QString& screenName) {
    // FNV-1a: the window system gives screens names, not numbers, and the name is stable across runs.
    quint32 hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        // The cast stops a signed char from sign-extending, which would flip the upper 24 bits for
        // non-ASCII bytes.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

QList<DisplayInfo> DisplayMonitor::describe(const QList<ScreenReading>& screens,
                                            const QList<platform::DisplayOutput>& raw,
                                            const QList<platform::OutputMode>& modes) {
    QList<Output> outputs;
    int connected = 0;
    for (const auto& o : raw) {
        outputs.append({o, EdidInfo::parse(o.edid)});
        if (o.connected) ++connected;
    }
    // With one screen and one connected output the two must belong together, even if neither EDID
    // nor name agrees.
    const bool onlyPair = screens.size() == 1 && connected == 1;
    QList<DisplayInfo> list;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const ScreenReading& s = screens[i];
        const Output* out = matchOutput(s, outputs, onlyPair);
        const EdidInfo* edid = out && out->edid ? &*out->edid : nullptr;
        DisplayInfo d;
        d.id = idFor(s.name.isEmpty() ? QStringLiteral("screen-%1").arg(i) : s.name);
        d.isBuiltin = isBuiltinConnector(s.name) || (out && isBuiltinConnector(out->raw.connector));
        d.isMain = s.isPrimary;
        // A screen without a matched, connected output counts as awake.
        d.isAsleep = out && out->raw.connected && (out->raw.dpmsOff || !out->raw.enabled);
        d.isHDR = edid && edid->isHDR;
        const QString screenName = (s.manufacturer + QLatin1Char(' ') + s.model).trimmed();
        if (edid && !edid->name.isEmpty()) d.name = edid->name;
        else if (!screenName.isEmpty()) d.name = screenName;
        else if (!s.name.isEmpty()) d.name = s.name;
        else if (d.isBuiltin) d.name = QStringLiteral("Built-in Display");
        else d.name = QStringLiteral("Display %1").arg(d.id);
        // A zero, negative or non-finite ratio falls back to 1. At 1.5, a width of 1280 points
        // becomes 1920 pixels.
        const double ratio = s.devicePixelRatio > 0 && std::isfinite(s.devicePixelRatio) ? s.devicePixelRatio : 1.0;
        d.pointWidth = s.geometry.width();
        d.pointHeight = s.geometry.height();
        d.pixelWidth = std::llround(s.geometry.width() * ratio);
        d.pixelHeight = std::llround(s.geometry.height() * ratio);
        double reported = finiteOr(s.refreshRate, 0);
        // Qt's X11 screens say 60 Hz for a mode without a dot clock: the server's mode tells.
        if (const platform::OutputMode* mode = modeOf(s, modes)) {
            const double fromMode = finiteOr(mode->refreshHz, 0);
            // A mode without a positive rate discards Qt's figure, so the 60 Hz below is marked as
            // assumed. Otherwise Qt's rate wins, and the mode's rate only fills in when Qt has
            // none.
            reported = fromMode > 0 ? (reported > 0 ? reported : fromMode) : 0;
        }
        d.refreshIsReported = reported > 0;
        d.refreshHz = reported > 0 ? reported : 60.0;
        d.widthMM = finiteOr(s.physicalSizeMM.width(), 0);
        d.heightMM = finiteOr(s.physicalSizeMM.height(), 0);
        // Both sides are replaced together, even if only one was missing, so the proportions come
        // from a single source. An EDID width of 52 cm becomes 520 mm.
        if ((d.widthMM <= 0 || d.heightMM <= 0) && edid && edid->widthCm > 0 && edid->heightCm > 0) {
            d.widthMM = edid->widthCm * 10.0;
            d.heightMM = edid->heightCm * 10.0;
        }
        // Mirroring shows as a second screen laid over the first.
        for (qsizetype j = 0; j < i; ++j)
            if (screens[j].geometry == s.geometry) {
                // list[j] still corresponds to screens[j] here because sorting comes after the
                // loop. A third identical screen refers to the first, not the second.
                d.mirrorsDisplayID = list[j].id;
                break;
            }
        list.append(d);
    }
    // The main display leads, then names ascend; equal names keep the window system's order.
    // Mirrors refer to ids rather than positions, so reordering does not break them.
    std::stable_sort(list.begin(), list.end(), [](const DisplayInfo& a, const DisplayInfo& b) {
        if (a.isMain != b.isMain) return a.isMain;
        return a.name < b.name;
    });
    return list;
}

QList<DisplayInfo> DisplayMonitor::readDisplays() const {
    const QList<ScreenReading> screens = screenSource ? screenSource() : applicationScreens();
    if (screens.isEmpty()) return {};
    auto& outputs = platform::port<platform::DisplayOutputs>();
    // The X server's modes only describe screens Qt took from that server.
    const bool onX11 = screenSource || QGuiApplication::platformName() == QStringLiteral("xcb");
    return describe(screens, outputs.outputs(), onX11 ? outputs.modes() : QList<platform::OutputMode>{});
}

// The signal is emitted even when the new list equals the old one.
void DisplayMonitor::setDisplays(QList<DisplayInfo> displays) {
    displays_ = std::move(displays);
    emit displaysChanged();
}

void DisplayMonitor::refresh() { setDisplays(readDisplays()); }

// Sleeping displays add nothing, while a mirrored display adds its full rate like any other.
double DisplayMonitor::scanoutBytesPerSecond() const {
    double total = 0;
    for (const auto& d : displays_)
        if (!d.isAsleep) total += d.refreshHz * (double(d.bitsPerPixel) * (double(d.pixelWidth) * double(d.pixelHeight)) * 0.125);
    return total;
}

void DisplayMonitor::watchScreen(QScreen* screen) {
    const auto later = [this] { QMetaObject::invokeMethod(this, &DisplayMonitor::refresh, Qt::QueuedConnection); };
    observer_ << connect(screen, &QScreen::geometryChanged, this, later)
              << connect(screen, &QScreen::refreshRateChanged, this, later)
              << connect(screen, &QScreen::physicalSizeChanged, this, later);
}

void DisplayMonitor::start(double seconds) {
    // Clearing first keeps a second start() from connecting every signal twice.
    stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Queued: a removed screen is still being torn down when its signal arrives.
        const auto later = [this] { QMetaObject::invokeMethod(this, &DisplayMonitor::refresh, Qt::QueuedConnection); };
        observer_ << connect(app, &QGuiApplication::screenAdded, this, [this, later](QScreen* screen) {
            // A screen added later needs its own connections, or its geometry and rate changes
            // would wait for the next tick.
            watchScreen(screen);
            later();
        });
        observer_ << connect(app, &QGuiApplication::screenRemoved, this, later)
                  << connect(app, &QGuiApplication::primaryScreenChanged, this, later);
        for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    }
    qCDebug(lifecycle).noquote() << "DisplayMonitor start" << seconds;
}

// The last published list stays in displays_, and a refresh already posted to the event loop still
// runs.
void DisplayMonitor::stop() {
    timer_.stop();
    for (const auto& c : observer_) disconnect(c);
    observer_.clear();
    qCDebug(lifecycle).noquote() << "DisplayMonitor stop";
}

} // namespace kestrova::hardware
