/*
 * Holds the list of pages the tool can shoot, the lookup by name, and the helpers that turn a QML
 * page into an image. renderQml does the central work: it sets the shared theme, loads a page into
 * a fresh window, lets it settle and grabs it. The renderers here call it once per theme, the
 * gallery also once per density, and join the parts into one sheet. A page that fails to load
 * comes back as a null image, which these renderers pass on, with its errors in the options'
 * `qmlWarnings`. Showing windows and waiting both need a running QGuiApplication.
 */
#include "ShotPages.h"

#include "SectionShots.h"

#include "AIUsageSettingsShot.h"

#include "DrivesShot.h"

#include "OverviewShot.h"
#include "ReactorShot.h"
#include "ShotDashboard.h"
#include "ShotFloating.h"
#include "ShotPopover.h"
#include "StorageShot.h"

#include "storage/StorageReclaimSheetModel.h"
#include "storage/StorageReclaimer.h"
#include "ui/KitSetup.h"
#include "ui/Theme.h"
#include "ui/UIDensity.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sys/time.h>
#include <QFile>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

namespace kestrova::shot {
namespace {

// The window stands in for a window root of the program: its density property is what every kit
// view below it reads.
class ShotWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(int density READ density NOTIFY densityChanged)
public:
    // The density is fixed for the window's life; another density takes another window, as in the
    // gallery.
    explicit ShotWindow(int density) : density_(density) {}
    int density() const { return density_; }
signals:
    // Named by the property's NOTIFY so that QML can bind to `density`, although the value does
    // not change after construction.
    void densityChanged();

private:
    int density_;
};

// One page under the other, on the page colour of the theme.
QImage stacked(const QList<QImage>& parts, const QColor& ground) {
    // The sheet is as wide as the widest part and as high as all of them together. Parts of 300 ×
    // 100 and 200 × 50 give 300 × 150, with the second at y = 100 and the ground showing to its
    // right.
    int width = 0, height = 0;
    for (const QImage& part : parts) {
        width = std::max(width, part.width());
        height += part.height();
    }
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(ground);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& part : parts) {
        painter.drawImage(0, y, part);
        y += part.height();
    }
    return sheet;
}

QImage renderGallery(ShotOptions& options) {
    // The components first, then the outcome chips, charts, traces, scan indicator and primer.
    const QStringList urls = {QStringLiteral("qrc:/kestrova-shot/pages/KitGallery.qml"),
                              QStringLiteral("qrc:/kestrova-shot/pages/KitGalleryCharts.qml")};
    // Filled light first, then dark, with the densities in order inside each. The layout below
    // relies on this order.
    QList<QImage> tiles;
    // The theme is one object for the whole process and renderQml changes it, so the earlier
    // setting is kept to be put back after the last tile.
    const bool wasDark = ui::Theme::instance().dark();
    for (bool dark : {false, true})
        for (ui::UIDensity density : ui::kAllDensities) {
            QList<QImage> parts;
            for (const QString& url : urls) {
                parts.append(renderQml(url, static_cast<int>(density), dark, options));
                // One page that fails to load gives up the whole sheet, since a missing tile would
                // shift the ones after it into wrong cells.
                if (parts.back().isNull()) return {};
            }
            tiles.append(stacked(parts, ui::themeColors(dark).window));
        }
    ui::Theme::instance().setDark(wasDark);

    // Three densities across, light above dark.
    int columnWidth = 0, rowHeight[2] = {0, 0};
    // With three densities, i / 3 is the theme row and i % 3 the density column: tile 4 is the
    // dark row's middle one. Columns share one width, while each row has its own height.
    for (int i = 0; i < tiles.size(); ++i) {
        columnWidth = std::max(columnWidth, tiles[i].width());
        rowHeight[i / 3] = std::max(rowHeight[i / 3], tiles[i].height());
    }
    QImage sheet(columnWidth * 3, rowHeight[0] + rowHeight[1], QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (int i = 0; i < tiles.size(); ++i) {
        const QRect cell((i % 3) * columnWidth, i < 3 ? 0 : rowHeight[0], columnWidth, rowHeight[i / 3]);
        // The whole cell is painted first because a tile may be narrower or lower than its cell;
        // the rest then shows the tile's own theme colour instead of transparency.
        painter.fillRect(cell, ui::themeColors(i >= 3).window);
        painter.drawImage(cell.topLeft(), tiles[i]);
    }
    return sheet;
}

// Shows one QML page at the cozy density, light above dark, on the light theme's window colour.
QImage renderStorageGrades(ShotOptions& options) {
    const QString url = QStringLiteral("qrc:/kestrova-shot/pages/StorageGrades.qml");
    const bool wasDark = ui::Theme::instance().dark();
    QList<QImage> parts;
    for (bool dark : {false, true}) {
        const QImage part = renderQml(url, static_cast<int>(ui::UIDensity::cozy), dark, options);
        if (part.isNull()) return {};
        parts.append(part);
    }
    ui::Theme::instance().setDark(wasDark);
    return stacked(parts, ui::themeColors(false).window);
}

// Works as renderStorageGrades does, with the achievement page: two renders at the cozy density,
// stacked light above dark.
QImage renderAchievementTiles(ShotOptions& options) {
    const QString url = QStringLiteral("qrc:/kestrova-shot/pages/AchievementTiles.qml");
    const bool wasDark = ui::Theme::instance().dark();
    QList<QImage> parts;
    for (bool dark : {false, true}) {
        const QImage part = renderQml(url, static_cast<int>(ui::UIDensity::cozy), dark, options);
        if (part.isNull()) return {};
        parts.append(part);
    }
    ui::Theme::instance().setDark(wasDark);
    return stacked(parts, ui::themeColors(false).window);
}

// The review sheet over a real listing of a folder in the tool's temporary home: items named so that
// every grade appears, old enough for their names to decide, with a mixed selection.
QImage renderStorageReclaim(ShotOptions& options) {
    // Not in the temporary home: under /tmp every item would take the temp folder's grades.
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/storage-reclaim-shot-XXXXXX"));
    // Invalid when the directory could not be created, so the current directory has to be
    // writable. The directory and its contents are removed when `base` goes out of scope, after
    // both renders.
    if (!base.isValid()) return {};
    const QString folder = base.path() + QStringLiteral("/Downloads");
    const QList<std::pair<QString, int>> items = {
        {QStringLiteral("node-build-output/"), 900}, {QStringLiteral("Homebrew/"), 700},
        {QStringLiteral("thumbnails.db"), 300},      {QStringLiteral("Cookies"), 40},
        {QStringLiteral("report-draft.pdf"), 120},   {QStringLiteral("old-installer.deb"), 520}};
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const auto& [name, kib] : items) {
        QString path = folder + QLatin1Char('/') + name;
        // A trailing slash marks a folder, whose size is split over three files:
        // "node-build-output/" at 900 KiB gets three parts of 307200 bytes.
        if (path.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            for (int i = 0; i < 3; ++i) {
                QFile f(path + QStringLiteral("part-") + QString::number(i));
                if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(kib * 1024 / 3, 'x'));
            }
        } else {
            QDir().mkpath(folder);
            // The file closes at the end of this block, before its times are set below; a write
            // flushed later would make it new again.
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(kib * 1024, 'x'));
        }
        // cleanPath drops the trailing slash of folder names. The times are set after the contents
        // are written, because adding a file to a folder renews the folder's modification time.
        const QString item = QDir::cleanPath(folder + QLatin1Char('/') + name);
        const struct timeval times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
        ::utimes(QFile::encodeName(item).constData(), times);
    }
    // Declared outside the theme loop, so one listing serves both renders and outlives the pages
    // that refer to it.
    storage::StorageReclaimer reclaimer;
    const QFuture<void> listed = reclaimer.begin(
        {folder, QStringLiteral("Downloads"), storage::StorageCategory::userData, core::ReclaimRank::rebuilds,
         QStringLiteral("Files you downloaded. Each one is yours to judge."), storage::ReclaimMethod::trashContents()});
    // Waits with the event loop running, so work that reports back to this thread can finish.
    // After 30 seconds the render goes on even if the listing has not ended.
    QElapsedTimer waited;
    waited.start();
    while (!listed.isFinished() && waited.elapsed() < 30000) settle(20);

    const QString url = QStringLiteral("qrc:/kestrova-shot/pages/StorageReclaim.qml");
    const bool wasDark = ui::Theme::instance().dark();
    QList<QImage> parts;
    for (bool dark : {false, true}) {
        // renderQml calls this after the page has loaded and before its window is shown. It runs
        // once per theme, as each render loads a new page with a new selection.
        const QImage part = renderQml(url, static_cast<int>(ui::UIDensity::cozy), dark, options, [&](QObject* page) {
            page->setProperty("reclaimer", QVariant::fromValue(&reclaimer));
            // Read after `reclaimer` is set on the page. Without a model of this type the page is
            // shot as it stands, with nothing selected from here.
            auto* sheet = page->property("model").value<storage::StorageReclaimSheetModel*>();
            if (!sheet) return;
            sheet->setCeiling(core::rawValue(core::ReclaimRank::protected_));
            sheet->selectRebuilds();
            // Items are addressed by full path, so these must match the folder and names written
            // above. They are added on top of what selectRebuilds() picked, which makes the
            // selection a mixed one.
            sheet->setSelected(folder + QStringLiteral("/thumbnails.db"), true);
            sheet->setSelected(folder + QStringLiteral("/Cookies"), true);
        });
        if (part.isNull()) return {};
        parts.append(part);
    }
    ui::Theme::instance().setDark(wasDark);
    return stacked(parts, ui::themeColors(false).window);
}

} // namespace

// The inspect callback gets the live window just before the grab, so it sees the state that the
// image shows.
QImage inspectAndGrab(QQuickWindow* window, ShotOptions& options) {
    if (options.inspect) options.inspect(window);
    return window->grabWindow();
}

// Waits by running a local event loop, not by sleeping: timers, animations, rendering and queued
// signals go on meanwhile. Slots can therefore run inside this call, and callers must expect state
// to change across it.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Places the parts from left to right, aligned at the top, each followed by the gap. Widths of
// 480, 320 and 260 with a gap of 10 start at x = 0, 490 and 820.
QImage sideBySide(const QList<QImage>& parts, const QColor& ground, int gap) {
    int width = 0, height = 0;
    for (const QImage& part : parts) {
        width += part.width() + gap;
        height = std::max(height, part.height());
    }
    // At least one pixel each way, so an empty list still gives a valid image that the painter can
    // open.
    QImage sheet(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(ground);
    QPainter painter(&sheet);
    int x = 0;
    for (const QImage& part : parts) {
        painter.drawImage(x, 0, part);
        x += part.width() + gap;
    }
    return sheet;
}

// Loads one page in its own window and returns the grabbed image, or a null one if the page did
// not load. The theme stays as set here, so callers that care save it before and restore it after.
QImage renderQml(const QString& url, int density, bool dark, ShotOptions& options,
                 const std::function<void(QObject* page)>& prepare, int settleMs) {
    ui::Theme::instance().setDark(dark);
    ShotWindow window(density);
    // The kit is installed and the warnings are connected before setSource, so the page finds the
    // kit while loading and warnings raised during the load are recorded too.
    ui::installKit(*window.engine());
    QObject::connect(window.engine(), &QQmlEngine::warnings, [&options](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) options.qmlWarnings.append(w.toString());
    });
    window.setColor(ui::Theme::instance().window());
    // With a size given, the page is stretched to the window; without one, the window takes the
    // size of the page's root item.
    window.setResizeMode(options.size.isValid() ? QQuickView::SizeRootObjectToView
                                                : QQuickView::SizeViewToRootObject);
    window.setSource(QUrl(url));
    // The pages come from qrc and load at once, so any status but Ready here means failure, and
    // the errors are kept for the caller.
    if (window.status() != QQuickView::Ready) {
        for (const QQmlError& e : window.errors()) options.qmlWarnings.append(e.toString());
        return {};
    }
    // Runs while the window is still hidden, so what it sets is in place for the first frame.
    if (prepare) prepare(window.rootObject());
    if (options.size.isValid()) window.resize(options.size);
    window.show();
    settle(settleMs); // let layouts and the first frame settle
    return inspectAndGrab(&window, options);
}

// Built on the first call and kept until the program ends, so the reference, and the pointers
// findPage returns into it, stay valid.
const QList<ShotPage>& shotPages() {
    static const QList<ShotPage> pages = [] {
        // Each entry holds a name, a description and the function that renders it; the functions
        // run only when a page is shot, not when the list is built.
        QList<ShotPage> list = {
            {QStringLiteral("gallery"),
             QStringLiteral("every interface kit component at the three densities, light and dark"), renderGallery},
        };
        list.append({QStringLiteral("cpu-section"), QStringLiteral("the CPU section alone over the real sampler"),
                     renderCpuSection});
        list.append({QStringLiteral("memory-section"), QStringLiteral("the Memory section alone over the real sampler"),
                     renderMemorySection});
        list.append({QStringLiteral("cores-section"), QStringLiteral("the Cores section alone, with the real core work records"),
                     renderCoresSection});
        list.append({QStringLiteral("overview-section"), QStringLiteral("the Overview section alone over the real services"),
                     renderOverviewSection});
        list.append({QStringLiteral("overview-battery"),
                     QStringLiteral("the Overview section with a stand-in battery at 18 % on battery power"),
                     renderOverviewBatterySection});
        list.append({QStringLiteral("storage-grades"),
                     QStringLiteral("the reclaim grade badges and legend, light and dark"), renderStorageGrades});
        list.append({QStringLiteral("achievement-tiles"),
                     QStringLiteral("achievement tiles of each grade unlocked beside a locked one, light and dark"),
                     renderAchievementTiles});
        list.append({QStringLiteral("drives-fixture"),
                     QStringLiteral("the Drives section over an NVMe disk, a USB stick being written to and a disk image"),
                     renderDrivesFixture});
        list.append({QStringLiteral("storage-reclaim"),
                     QStringLiteral("the reclaim review sheet over a listed folder with a mixed selection, light and dark"),
                     renderStorageReclaim});
        list.append({QStringLiteral("storage-section"),
                     QStringLiteral("the Storage section alone over a seeded home with three stored measurements"),
                     renderStorageSection});
        // Wrapped in a lambda because renderAIUsageSettings takes a second argument, which the
        // next entry sets to true to open the sheet.
        list.append({QStringLiteral("aiusage-settings"),
                     QStringLiteral("Settings at AI Usage over a generated corpus, a user rate and three provider accounts"),
                     [](ShotOptions& options) { return renderAIUsageSettings(options); }});
        list.append({QStringLiteral("aiusage-settings-sheet"),
                     QStringLiteral("the same with the add-provider sheet open and a key of the other provider's form rejected"),
                     [](ShotOptions& options) { return renderAIUsageSettings(options, true); }});
        // These groups come from their own lists and follow the single pages in this order.
        list.append(dashboardPages());
        list.append(popoverPages());
        list.append(floatingPages());
        list.append(reactorPages());
        return list;
    }();
    return pages;
}

// Compares the full name, with case, from the start of the list, so the first of two equal names
// would win. An unknown name gives a null pointer, which the caller has to check.
const ShotPage* findPage(const QString& name) {
    for (const ShotPage& page : shotPages())
        if (page.name == name) return &page;
    return nullptr;
}

} // namespace kestrova::shot

#include "ShotPages.moc"
