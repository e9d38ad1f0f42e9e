/*
 * Resolves symbol names to drawings and paints them tinted into a box, from an embedded SVG file
 * or from vector code here. The name table is parsed once, on first use, and then shared by the
 * QML singleton and the QML item. The item looks its drawing up when its symbol is set, so
 * painting needs no table search, but an SVG drawing is read and parsed again on each paint.
 */
#include "ui/Icons.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QQmlInfo>
#include <QSvgRenderer>

namespace kestrova::ui {
namespace {

const QString kTableResource = QStringLiteral(":/Kestrova/UI/Icons.tsv");

// Every drawing is designed on Bootstrap's 16 by 16 grid so the two kinds line up.
void paintShape(QPainter& p, const QString& name, const QRectF& box, const QColor& color) {
    p.save();
    // Coordinates from here on are grid units, and pen widths scale with them: in a 32 pixel box
    // the 1.25 pen comes out 2.5 pixels wide.
    p.translate(box.topLeft());
    p.scale(box.width() / 16, box.height() / 16);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.25);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (name == QLatin1String("circle.dashed")) {
        // Dash lengths count in pen widths, so 2.2 and 1.6 are a dash of 2.75 units and a gap of
        // 2. Round caps would eat 0.625 from both ends of the gap, leaving 0.75.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({2.2, 1.6});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    } else if (name == QLatin1String("leaf") || name == QLatin1String("leaf.fill")) {
        QPainterPath leaf;
        leaf.moveTo(2.5, 13.5);
        leaf.cubicTo(2.0, 6.5, 6.5, 2.5, 14.0, 2.0);
        leaf.cubicTo(14.0, 9.5, 10.0, 14.0, 2.5, 13.5);
        leaf.closeSubpath();
        p.setPen(pen);
        p.setBrush(name == QLatin1String("leaf.fill") ? QBrush(color) : QBrush(Qt::NoBrush));
        p.drawPath(leaf);
        // The vein is stroked only on the outlined leaf; on the filled one it would vanish into
        // the same colour.
        if (name == QLatin1String("leaf")) p.drawLine(QPointF(2.5, 13.5), QPointF(9.5, 6.5));
    } else if (name == QLatin1String("app.fill")) {
        // A solid tile with a grid cut out: the generic program. An outlined square would pass for an
        // unticked checkbox beside a row.
        QPainterPath tile;
        // The small squares lie inside the tile, so points in them are enclosed twice and stay
        // unpainted.
        tile.setFillRule(Qt::OddEvenFill);
        tile.addRoundedRect(QRectF(1, 1, 14, 14), 3.5, 3.5);
        // The holes span 4 to 7.25 and 8.75 to 12, which leaves a margin of 3 to the tile's edges
        // at 1 and 15.
        for (const double x : {4.0, 8.75})
            for (const double y : {4.0, 8.75}) tile.addRoundedRect(QRectF(x, y, 3.25, 3.25), 0.8, 0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(tile);
    } else if (name == QLatin1String("battery.25percent")) {
        pen.setWidthF(1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 4.5, 13, 7), 1.8, 1.8);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(2, 6, 2.75, 4), 0.6, 0.6);
        p.drawRoundedRect(QRectF(14.5, 6.5, 1.25, 3), 0.5, 0.5);
    }
    p.restore();
}

} // namespace

// Keep this in step with the branches of paintShape: paintIcon refuses a name missing here, and a
// name without a branch would report success while painting nothing.
QStringList shapeDrawingNames() {
    return {QStringLiteral("circle.dashed"), QStringLiteral("leaf"), QStringLiteral("leaf.fill"),
            QStringLiteral("battery.25percent"), QStringLiteral("app.fill")};
}

QHash<QString, IconDrawing> parseIconTable(const QByteArray& text) {
    QHash<QString, IconDrawing> table;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Skipping empty parts lets several tabs align the columns.
        const QStringList cols = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (cols.size() != 2) continue;
        const QString target = cols[1].trimmed();
        if (target.startsWith(QLatin1String("bi:"))) {
            const QString file = target.mid(3);
            // `bi:cpu` becomes the file `cpu` at `:/Kestrova/UI/icons/cpu.svg`. A later row for
            // the same symbol replaces the earlier one.
            table.insert(cols[0].trimmed(), {IconDrawing::Kind::svg, file,
                                             QStringLiteral(":/Kestrova/UI/icons/%1.svg").arg(file)});
        } else if (target.startsWith(QLatin1String("shape:"))) {
            table.insert(cols[0].trimmed(), {IconDrawing::Kind::shape, target.mid(6), {}});
        }
    }
    return table;
}

const QHash<QString, IconDrawing>& iconTable() {
    static const QHash<QString, IconDrawing> table = [] {
        QFile file(kTableResource);
        // A failed open leaves the table empty for the rest of the process, since the initialiser
        // runs once.
        if (!file.open(QIODevice::ReadOnly)) return QHash<QString, IconDrawing>();
        return parseIconTable(file.readAll());
    }();
    return table;
}

std::optional<IconDrawing> iconFor(const QString& symbol) {
    const auto& table = iconTable();
    const auto it = table.constFind(symbol);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

bool paintIcon(QPainter& painter, const IconDrawing& drawing, const QRectF& box, const QColor& color) {
    if (drawing.kind == IconDrawing::Kind::shape) {
        if (!shapeDrawingNames().contains(drawing.name)) return false;
        paintShape(painter, drawing.name, box, color);
        return true;
    }
    QFile file(drawing.resource);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray svg = file.readAll();
    // The set draws in currentColor, so tinting is a substitution before rendering.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return false;
    painter.save();
    // HexRgb drops the alpha, so it is applied as opacity, multiplied in to respect what the
    // painter already has.
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, box);
    painter.restore();
    return true;
}

QStringList SymbolTable::names() const {
    QStringList names = iconTable().keys();
    names.sort();
    return names;
}

SymbolImage::SymbolImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(size_, size_);
}

void SymbolImage::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    // Resolved before the signal, because `known` shares symbolChanged and is read from drawing_.
    drawing_ = symbol.isEmpty() ? std::nullopt : iconFor(symbol);
    if (!symbol.isEmpty() && !drawing_) qmlWarning(this) << "no drawing for the symbol" << symbol;
    emit symbolChanged();
    update();
}

void SymbolImage::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    emit colorChanged();
    update();
}

void SymbolImage::setSize(qreal size) {
    if (qFuzzyCompare(size, size_)) return;
    size_ = size;
    // Only the implicit size follows: paint goes by the item's actual width and height, so an
    // explicit width wins.
    setImplicitSize(size, size);
    emit sizeChanged();
}

void SymbolImage::paint(QPainter* painter) {
    if (!drawing_) return;
    const qreal side = std::min(width(), height());
    // The largest centred square: an item 20 by 13 gets a side of 13 starting at x 3.5.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintIcon(*painter, *drawing_, box, color_);
}

} // namespace kestrova::ui
