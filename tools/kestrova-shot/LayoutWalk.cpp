/*
 * Takes a window through a list of sizes and returns one line of text for each layout or drawing
 * problem found. At each size Walk::at grabs a frame, collect flattens the item tree into Seen
 * records with window positions and accumulated clips, and the rule methods read that list. Rules
 * that only look run first; disabledLooks and clicks come last because they change the window. The
 * records hold plain item pointers that a rebuilt delegate would leave dangling, so clicks gathers
 * its own and keeps points across a click.
 */
#include "LayoutWalk.h"

#include "ShotPages.h"

#include <QAccessible>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace kestrova::shot {
namespace {

// Far beyond any window coordinate but finite: with real infinities a rectangle's x + width would
// be NaN.
constexpr double kInfinite = 1e7;
// The clip to start from, which leaves whatever is intersected with it unchanged. A default QRectF
// is empty and would hide everything, so each walk has to set both clips to this.
const QRectF kEverywhere(-kInfinite, -kInfinite, 2 * kInfinite, 2 * kInfinite);

// Where an item stands and what may hide part of it.
struct Seen {
    // Not owned; good only until the scene rebuilds its delegates.
    QQuickItem* item = nullptr;
    QRectF rect;       // window coordinates; for text, the extent of its glyphs
    QRectF hardClip;   // the clips of ancestors that do not scroll
    QRectF viewport;   // the clips of the scrolling views around it
    // The nearest scrolling view around the item, null outside one. A scrolling view's own record
    // names the view outside it, not itself.
    QQuickItem* flickable = nullptr;
    QQuickItem* layer = nullptr; // the popup it sits in, or none
    // The item's own opacity times that of its ancestors.
    double opacity = 1;
    bool text = false;
    bool control = false;

    // Not limited to the window: callers intersect it with the window or image themselves.
    QRectF shown() const { return rect & hardClip & viewport; }
};

QString typeName(const QObject* object) {
    QString name = QString::fromLatin1(object->metaObject()->className());
    // Types written in QML carry generated suffixes, sometimes several: Chip_QMLTYPE_12_QML_40
    // becomes Chip.
    name.remove(QRegularExpression(QStringLiteral("(_QML(TYPE)?_\\d+)+$")));
    // Drops the six letters of the prefix, so QQuickText reads Text.
    if (name.startsWith(QLatin1String("QQuick"))) name = name.mid(6);
    return name;
}

// Builds a label such as: Text#title "Save" in page/row. It reads the live item, so the item must
// still exist.
QString describe(const QQuickItem* item) {
    QString text = item->property("text").toString().simplified();
    if (text.size() > 40) text = text.left(39) + QChar(0x2026);
    QString out = typeName(item);
    if (!item->objectName().isEmpty()) out += QLatin1Char('#') + item->objectName();
    if (!text.isEmpty()) out += QStringLiteral(" \"%1\"").arg(text);
    QStringList names;
    // Takes the three nearest ancestors that have a name, passing over unnamed ones; prepending
    // puts the outermost first.
    for (const QQuickItem* p = item->parentItem(); p && names.size() < 3; p = p->parentItem())
        if (!p->objectName().isEmpty()) names.prepend(p->objectName());
    if (!names.isEmpty()) out += QStringLiteral(" in ") + names.join(QLatin1Char('/'));
    return out;
}

// Views that float over the page by design, each a layer of its own: what they cover is hidden, not overlapped.
bool floatsOverThePage(const QQuickItem* item) {
    // Compared with typeName's result, so these are bare QML type names. If a component is renamed
    // and this list is not, its text is reported as overlapping the page.
    static const QStringList floating{QStringLiteral("AlertBannerStack"), QStringLiteral("CelebrationOverlay")};
    return floating.contains(typeName(item));
}

// inherits goes by class name at run time, so types derived in QML match too and no private Qt
// header is needed.
bool isText(const QQuickItem* item) { return item->inherits("QQuickText"); }
bool isFlickable(const QQuickItem* item) { return item->inherits("QQuickFlickable"); }
bool isOperable(const QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickSlider") || item->inherits("QQuickComboBox") ||
           item->inherits("QQuickSpinBox") || item->inherits("QQuickTextField");
}

// The glyphs' extent inside a Text item, in its own coordinates.
QRectF glyphRect(const QQuickItem* t) {
    // contentWidth and contentHeight measure the laid-out text, which may be smaller or larger
    // than the item's box.
    const double cw = t->property("contentWidth").toDouble();
    const double ch = t->property("contentHeight").toDouble();
    const double l = t->property("leftPadding").toDouble(), r = t->property("rightPadding").toDouble();
    const double top = t->property("topPadding").toDouble(), bottom = t->property("bottomPadding").toDouble();
    // The effective alignment, because a mirrored layout swaps left and right.
    const int h = t->property("effectiveHorizontalAlignment").toInt();
    const int v = t->property("verticalAlignment").toInt();
    // With width 200, paddings of 10 and text 60 wide, x is 10 at the left, 130 at the right and
    // 70 centred. Text wider than its box gives a start outside it, which is how overhang shows up
    // in the rules.
    double x = l;
    if (h & Qt::AlignRight) x = t->width() - r - cw;
    else if (h & Qt::AlignHCenter) x = l + (t->width() - l - r - cw) / 2;
    double y = top;
    if (v & Qt::AlignBottom) y = t->height() - bottom - ch;
    else if (v & Qt::AlignVCenter) y = top + (t->height() - top - bottom - ch) / 2;
    return {x, y, cw, ch};
}

// The context is passed by value, so what a branch adds reaches its descendants but not its
// siblings. Parents are appended before children, and siblings in child order; choiceAt relies on
// that order.
void collect(QQuickItem* item, Seen context, QList<Seen>& out, QQuickItem* overlay) {
    if (!item->isVisible()) return;
    context.opacity *= item->opacity();
    // Too faint to see, and its children can only be fainter: 0.1 inside 0.1 is 0.01.
    if (context.opacity < 0.02) return;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The root has no parent, so without the test for a null overlay it would equal the missing
    // overlay and become a layer itself.
    if ((item->parentItem() == overlay && overlay) || floatsOverThePage(item)) context.layer = item;
    // Copied before this item's own clip and view are added below, since those apply to its
    // children and not to itself.
    Seen seen = context;
    seen.item = item;
    seen.text = isText(item) && !item->property("text").toString().trimmed().isEmpty();
    seen.control = isOperable(item);
    seen.rect = seen.text ? item->mapRectToScene(glyphRect(item)) : box;
    if (seen.text || seen.control || isFlickable(item)) out.append(seen);
    if (item->clip()) {
        // A scroll view's clip is the window onto the view it scrolls.
        if (isFlickable(item) || item->inherits("QQuickScrollView")) context.viewport &= box;
        else context.hardClip &= box;
    }
    if (isFlickable(item)) context.flickable = item;
    // Only a clipping item can be dropped with its whole subtree; children of others may stand
    // outside their parent's box. An item of zero size is not judged here, since its intersection
    // is empty anyway.
    if ((box.width() > 0 && box.height() > 0 && (box & context.hardClip & context.viewport).isEmpty()) && item->clip())
        return; // clipped away whole
    for (QQuickItem* child : item->childItems()) collect(child, context, out, overlay);
}

// Relative luminance, 0 for black to 1 for white. The channel function undoes the sRGB curve,
// because the weights hold for linear light only.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

bool isAncestor(const QQuickItem* a, const QQuickItem* b) {
    for (const QQuickItem* p = b->parentItem(); p; p = p->parentItem())
        if (p == a) return true;
    return false;
}

// Grows the rectangle outward to whole pixels, then keeps it inside the image so pixel reads stay
// in range. It takes one window unit as one image pixel, which holds at a device pixel ratio of 1.
QRect pixels(const QRectF& r, const QSize& size) {
    return r.toAlignedRect().intersected(QRect(QPoint(0, 0), size));
}

// The colour a text stands on: the commonest colour under its glyph box, passing over its own ink.
QColor groundUnder(const QImage& image, const QRect& area, const QColor& ink) {
    // Sums the full channel values, so the result is the mean of the real colours and not the
    // coarse bucket value.
    struct Bucket {
        int count = 0;
        qint64 r = 0, g = 0, b = 0;
    };
    QHash<int, Bucket> buckets;
    // bottom() and right() are the last pixels inside a QRect, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Keeps the top four bits of each channel so that near shades count together: (250,
            // 120, 10) goes to 15, 7, 0, which is key 3952.
            Bucket& bucket = buckets[(qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4)];
            ++bucket.count;
            bucket.r += qRed(p);
            bucket.g += qGreen(p);
            bucket.b += qBlue(p);
        }
    QList<Bucket> sorted = buckets.values();
    std::sort(sorted.begin(), sorted.end(), [](const Bucket& a, const Bucket& b) { return a.count > b.count; });
    const int total = area.width() * area.height();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const Bucket& b = sorted[i];
        const QColor c(int(b.r / b.count), int(b.g / b.count), int(b.b / b.count));
        // A bucket within 30 of the ink is passed over only if the next one fills more than a
        // seventh of the box, at least 115 pixels of 800. Otherwise text nearly the colour of its
        // ground would be measured against stray edge pixels and look readable.
        const int distance = std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue());
        // Heavy figures can cover more of their box than the ground does.
        if (distance < 30 && i + 1 < sorted.size() && sorted[i + 1].count * 7 > total) continue;
        return c;
    }
    // Reached only with an empty area, since the last bucket is never passed over. The caller
    // tests for the invalid colour.
    return {};
}

// Ordinary blending: white at alpha 0.5 over black gives mid grey.
QColor over(const QColor& ink, double alpha, const QColor& ground) {
    return QColor::fromRgbF(float(ink.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(ink.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(ink.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

// Counts pixels where some channel moved by more than 6 of 255, which ignores slight rendering
// noise. Both images must cover the area, so callers compare their sizes first.
int changedPixels(const QImage& a, const QImage& b, const QRect& area) {
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 6)
                ++changed;
        }
    return changed;
}

// A checkable control answers for itself; one that is not checkable is asked through its
// accessibility state, and counts as unchecked if it has no such interface.
bool checkedState(QQuickItem* item) {
    if (item->property("checkable").toBool()) return item->property("checked").toBool();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face && face->state().checked;
}

// Disabled buttons are left out, as a click would not change them.
bool choosable(QQuickItem* item) {
    if (!item->inherits("QQuickAbstractButton") || !item->isEnabled()) return false;
    if (item->property("checkable").toBool()) return true;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face && face->state().checkable;
}

// Keeps references to the plan and the findings, so both must outlive it. One Walk serves all
// sizes and refills seen_ at each.
class Walk {
public:
    Walk(QQuickWindow* window, const WalkPlan& plan, QStringList& findings)
        : window_(window), plan_(plan), findings_(findings) {}

    // The window must already have this size and be settled; the argument only goes into the
    // label.
    void at(const QSize& size) {
        where_ = QStringLiteral("%1 at %2x%3, %4").arg(plan_.page).arg(size.width()).arg(size.height()).arg(plan_.scheme);
        seen_.clear();
        QQuickItem* root = window_->contentItem();
        QQuickItem* overlay = nullptr;
        for (QQuickItem* child : root->childItems())
            if (child->inherits("QQuickOverlay")) overlay = child;
        // A modal popup dims the page behind it: what is under the dim is not there to be read.
        dimmed_ = false;
        // The dim is recognised by its shape: a visible child of the overlay that is no popup and
        // covers it completely.
        if (overlay)
            for (const QQuickItem* child : overlay->childItems())
                dimmed_ = dimmed_ || (child->isVisible() && !child->inherits("QQuickPopupItem") &&
                                      child->width() >= overlay->width() && child->height() >= overlay->height());
        Seen start;
        start.hardClip = kEverywhere;
        start.viewport = kEverywhere;
        // The frame first: it lays out what the last pass moved, and the walk reads the laid-out places.
        const QImage image = window_->grabWindow();
        collect(root, start, seen_, overlay);
        cut();
        offScreen();
        cramped();
        overlaps();
        // Uses the frame grabbed before collect, so colours are sampled where the recorded places
        // were drawn.
        contrast(image);
        disabledLooks();
        if (plan_.clickGroups) clicks();
    }

private:
    // A repeated line is dropped. The label holds the size, so the same trouble at two sizes gives
    // two lines.
    void report(const QString& rule, const Seen& s, const QString& detail) {
        const QString line = QStringLiteral("%1: %2: %3 (%4)").arg(where_, rule, describe(s.item), detail);
        if (!findings_.contains(line)) findings_.append(line);
    }

    void cut() {
        for (const Seen& s : seen_) {
            if (!s.text) continue;
            // Text that elides is let off the width and dropped-line tests, as its ellipsis
            // already tells the reader something is missing.
            const bool elides = s.item->property("elide").toInt() != Qt::ElideNone;
            const bool wraps = s.item->property("wrapMode").toInt() != 0;
            // implicitWidth is what the text would take unwrapped. The 1.5 px of slack absorbs
            // rounding: needing 120 in 118 is reported, in 119 it is not.
            const double need = s.item->implicitWidth(), has = s.item->width();
            if (!elides && !wraps && need > has + 1.5)
                report(QStringLiteral("cut"), s, QStringLiteral("needs %1 px, has %2, no ellipsis").arg(qRound(need)).arg(qRound(has)));
            else if (!elides && s.item->property("truncated").toBool())
                report(QStringLiteral("cut"), s, QStringLiteral("lines dropped without an ellipsis"));
            // Only the part the scrolling views show is held against the fixed clips, so text that
            // is merely scrolled away does not count as cut.
            const QRectF onScreen = s.rect & s.viewport;
            if (!onScreen.isEmpty() && !s.hardClip.adjusted(-1, -1, 1, 1).contains(onScreen))
                report(QStringLiteral("cut"), s, QStringLiteral("clipped by an edge that does not scroll"));
        }
    }

    void offScreen() {
        const QRectF windowRect(-1, -1, window_->width() + 2, window_->height() + 2);
        for (const Seen& s : seen_) {
            if (!s.text && !s.control && s.flickable) continue;
            // The viewport is left out deliberately: cut to it, nothing could ever reach past the
            // view's edge, which is what is tested below.
            const QRectF shown = s.rect & s.hardClip;
            if (shown.isEmpty()) continue;
            if (!s.flickable) {
                if (!windowRect.contains(shown))
                    report(QStringLiteral("off-screen"), s, QStringLiteral("reaches %1,%2 in a %3x%4 window")
                                                             .arg(qRound(shown.right())).arg(qRound(shown.bottom()))
                                                             .arg(window_->width()).arg(window_->height()));
                continue;
            }
            const QQuickItem* f = s.flickable;
            const QRectF view = f->mapRectToScene(QRectF(0, 0, f->width(), f->height()));
            // A view scrolls along an axis only if its content is larger there. In a view 300
            // wide, text reaching 340 is reported when contentWidth is 300, but not when it is
            // 340, since scrolling gets there.
            const bool across = f->property("contentWidth").toDouble() > f->width() + 1;
            const bool down = f->property("contentHeight").toDouble() > f->height() + 1;
            if ((!across && (shown.right() > view.right() + 1 || shown.left() < view.left() - 1)) ||
                (!down && (shown.bottom() > view.bottom() + 1 || shown.top() < view.top() - 1)))
                report(QStringLiteral("off-screen"), s, QStringLiteral("past the edge of a view that does not scroll that way"));
        }
    }

    // A list squeezed to less than three rows while it has more: a table that shows only its header.
    void cramped() {
        const QRectF windowRect(0, 0, window_->width(), window_->height());
        for (const Seen& s : seen_) {
            // A list inside another scrolling view is skipped, because scrolling the outer view
            // may bring more rows into sight.
            if (!s.item->inherits("QQuickListView") || s.flickable) continue;
            if (s.item->property("orientation").toInt() != Qt::Vertical) continue;
            const int count = s.item->property("count").toInt();
            if (count < 3) continue;
            // An average, so rows may differ in height. With 400 px for 10 rows a row is 40; 100
            // px on screen then shows 2.5 rows and is reported, as 120 are needed.
            const double row = s.item->property("contentHeight").toDouble() / count;
            const double shown = (s.shown() & windowRect).height();
            if (row > 0 && shown + 1 < 3 * row)
                report(QStringLiteral("cramped"), s, QStringLiteral("%1 px shows %2 of %3 rows")
                                                       .arg(qRound(shown)).arg(shown / row, 0, 'f', 1).arg(count));
        }
    }

    void overlaps() {
        const QRectF windowRect(0, 0, window_->width(), window_->height());
        // Pointers into seen_, which must not change while they are in use; report adds to the
        // findings only.
        QList<const Seen*> texts;
        for (const Seen& s : seen_)
            if (s.text && !(s.shown() & windowRect).isEmpty()) texts.append(&s);
        for (qsizetype i = 0; i < texts.size(); ++i)
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                const Seen& a = *texts[i];
                const Seen& b = *texts[j];
                if (a.layer != b.layer) continue;
                // Boxes must share more than 2 px in both directions, so neighbours that merely
                // graze each other pass.
                const QRectF both = a.shown() & b.shown();
                if (both.width() <= 2 || both.height() <= 2) continue;
                if (isAncestor(a.item, b.item) || isAncestor(b.item, a.item)) continue;
                // A list that reuses its delegates keeps the pooled ones in the tree, culled rather than hidden.
                if (a.flickable && a.flickable == b.flickable && a.flickable->property("reuseItems").toBool()) continue;
                report(QStringLiteral("overlap"), a, QStringLiteral("text over %1").arg(describe(b.item)));
            }
    }

    void contrast(const QImage& image) {
        for (const Seen& s : seen_) {
            // Disabled text is exempt, and so is page text under a dim, whose colours on screen
            // are not its own.
            if (!s.text || !s.item->isEnabled() || (dimmed_ && !s.layer)) continue;
            const QRect area = pixels(s.shown(), image.size());
            if (area.width() < 2 || area.height() < 2) continue;
            const QColor ink = s.item->property("color").value<QColor>();
            // The colour's own alpha and the inherited opacity both thin the ink.
            const double alpha = ink.alphaF() * s.opacity;
            if (alpha < 0.05) continue;
            const QColor ground = groundUnder(image, area, ink);
            if (!ground.isValid()) continue;
            // The text colour is computed, not sampled, because thin strokes are smoothed into the
            // ground and would read too pale.
            const QColor shown = over(ink, alpha, ground);
            const QFont font = s.item->property("font").value<QFont>();
            // pixelSize is -1 for a font set in points; at 96 dpi 12 points are 16 px.
            const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
            // Large text, or bold text a little smaller, gets by with 3:1 where other text needs
            // 4.5:1.
            const bool large = px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
            const double need = large ? 3.0 : 4.5;
            const double ratio = contrastRatio(shown, ground);
            // The small slack keeps a ratio that prints as 4.50 from being reported as short of
            // 4.5.
            if (ratio + 0.005 < need)
                report(QStringLiteral("contrast"), s, QStringLiteral("%1:1 for %2 on %3, needs %4:1")
                                                        .arg(ratio, 0, 'f', 2).arg(shown.name(), ground.name()).arg(need));
        }
    }

    // A disabled control is enabled for one frame: if nothing under it changes, it is drawn like its enabled self.
    void disabledLooks() {
        // Groups controls by the item that really disables them, so each such item is switched
        // once for all the controls beneath it.
        QHash<QQuickItem*, QList<const Seen*>> byRoot;
        for (const Seen& s : seen_) {
            if (!s.control || s.item->isEnabled() || pixels(s.shown(), window_->size()).isEmpty()) continue;
            if (dimmed_ && !s.layer) continue; // under a modal popup's dim nothing is operable
            // A control that greys only once a short refusal has lasted says so; it is judged once it does.
            const QVariant deferred = s.item->property("looksDisabled");
            if (deferred.isValid() && !deferred.toBool()) continue;
            // isEnabled() is false under a disabled parent whatever the item's own flag says, so
            // enabling the control alone would change nothing. The climb stops at the topmost
            // disabled item.
            QQuickItem* root = s.item;
            while (root->parentItem() && !root->parentItem()->isEnabled()) root = root->parentItem();
            if (root == window_->contentItem() || !root->parentItem()) continue;
            // A part an enabled control switches off by design (a read-only combo box's text field) is not a
            // disabled control.
            if (isOperable(root->parentItem())) continue;
            byRoot[root].append(&s);
        }
        int toggles = 0;
        // Each round costs two frames, so at most 30 are done at one size.
        for (auto it = byRoot.cbegin(); it != byRoot.cend() && toggles < 30; ++it, ++toggles) {
            const QImage before = window_->grabWindow();
            it.key()->setEnabled(true);
            const QImage after = window_->grabWindow();
            // The root's parent is enabled, so the root's own flag was false and this restores it.
            it.key()->setEnabled(false);
            for (const Seen* s : it.value()) {
                const QRect area = pixels(s->shown(), before.size());
                if (area.isEmpty() || before.size() != after.size()) continue;
                // Fewer than one pixel in a hundred changed: under 30 in a 100 by 30 control.
                if (changedPixels(before, after, area) * 100 < area.width() * area.height())
                    report(QStringLiteral("disabled"), *s, QStringLiteral("drawn like its enabled self"));
            }
        }
        // Lets animations started by the switching run out before clicks compares frames.
        if (!byRoot.isEmpty()) settle(300);
    }

    // The choice under a point of the window, as it stands now: a click may rebuild the delegates.
    QQuickItem* choiceAt(const QPointF& point) {
        // Collected anew at each call, so the pointer returned belongs to the scene as it is now.
        // No overlay is passed because layers play no part here.
        QList<Seen> now;
        Seen start;
        start.hardClip = kEverywhere;
        start.viewport = kEverywhere;
        collect(window_->contentItem(), start, now, nullptr);
        // Searched from the end, so a child is found before its parent and a later sibling,
        // normally painted on top, before an earlier one.
        for (qsizetype i = now.size() - 1; i >= 0; --i)
            if (now[i].control && choosable(now[i].item) && now[i].shown().contains(point)) return now[i].item;
        return nullptr;
    }

    // One unchosen member of each set of choices is clicked; once its model says it is chosen, its pixels
    // must show it. The earlier choice is clicked again after.
    void clicks() {
        // What the earlier steps saw may be gone: a frame or a settle can rebuild delegates.
        QList<Seen> now;
        Seen start;
        start.hardClip = kEverywhere;
        start.viewport = kEverywhere;
        collect(window_->contentItem(), start, now, nullptr);
        // Choices count as one set when they share a direct parent.
        QHash<QQuickItem*, QList<QQuickItem*>> groups;
        for (const Seen& s : now)
            if (s.control && choosable(s.item) && s.item->parentItem()) groups[s.item->parentItem()].append(s.item);
        // Points and not items, because the first click may destroy the delegates; names is filled
        // in step with it for the same reason.
        QList<std::pair<QPoint, QPoint>> plan; // the unchosen member's centre, then the chosen one's
        QList<QString> names;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            QQuickItem* was = nullptr;
            QQuickItem* target = nullptr;
            for (QQuickItem* m : it.value()) {
                if (checkedState(m)) {
                    if (!was) was = m;
                } else if (!target) {
                    target = m;
                }
            }
            // Without a chosen member there would be nothing to click afterwards to restore the
            // state.
            if (!target || !was) continue;
            const QRect area = pixels(target->mapRectToScene(QRectF(0, 0, target->width(), target->height())), window_->size());
            const QRect back = pixels(was->mapRectToScene(QRectF(0, 0, was->width(), was->height())), window_->size());
            if (area.isEmpty() || back.isEmpty()) continue;
            plan.append({area.center(), back.center()});
            names.append(describe(target));
        }
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const auto [point, back] = plan[i];
            QQuickItem* target = choiceAt(point);
            // Looked up again, since an earlier round may have removed this choice or already
            // selected it.
            if (!target || checkedState(target)) continue;
            const QRect area = pixels(target->mapRectToScene(QRectF(0, 0, target->width(), target->height())), window_->size());
            const QImage before = window_->grabWindow();
            QTest::mouseClick(window_, Qt::LeftButton, {}, point);
            // Time for the model and any transition to finish before the state and pixels are
            // read.
            settle(400);
            QQuickItem* now = choiceAt(point);
            if (!now || !checkedState(now)) continue; // the model did not take it (locked, or not a choice)
            const QImage after = window_->grabWindow();
            // Fewer than one pixel in fifty changed: under 40 in an 80 by 25 button.
            if (after.size() == before.size() && changedPixels(before, after, area) * 50 < area.width() * area.height())
                findings_.append(QStringLiteral("%1: click: %2 (its model says chosen, its pixels did not change)").arg(where_, names[i]));
            QTest::mouseClick(window_, Qt::LeftButton, {}, back);
            settle(400);
        }
    }

    QQuickWindow* window_;
    const WalkPlan& plan_;
    QStringList& findings_;
    QString where_;
    QList<Seen> seen_;
    bool dimmed_ = false;
};

} // namespace

// The order of the colours does not matter. The result runs from 1 for equal colours to 21 for
// black and white (1.05 / 0.05); the 0.05 also keeps black from dividing by zero.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sizes are taken in the plan's order and the window stays at the last one; no sizes means no
// findings.
QStringList walkWindow(QQuickWindow* window, const WalkPlan& plan) {
    QStringList findings;
    Walk walk(window, plan, findings);
    for (const QSize& size : plan.sizes) {
        window->resize(size);
        // The resize has to reach the layout and its animations to end before at() measures
        // anything.
        settle(900);
        walk.at(size);
    }
    return findings;
}

} // namespace kestrova::shot
