#pragma once

#include <QColor>
#include <QHash>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

namespace kestrova::ui {

// A symbol name's drawing: an embedded Bootstrap Icons file or one of our own small drawings.
struct IconDrawing {
    enum class Kind { svg, shape };
    Kind kind;
    QString name;       // file name without .svg, or the drawing's name
    QString resource;   // ":/Kestrova/UI/icons/<file>.svg" for svg drawings
};

// The table (Icons.tsv, embedded): symbol name → drawing. Malformed rows are skipped.
QHash<QString, IconDrawing> parseIconTable(const QByteArray& text);
const QHash<QString, IconDrawing>& iconTable();
std::optional<IconDrawing> iconFor(const QString& symbol);
QStringList shapeDrawingNames();

// Paints a drawing in a colour into a square; false when the drawing cannot be painted.
bool paintIcon(QPainter& painter, const IconDrawing& drawing, const QRectF& box, const QColor& color);

// The table for QML: SymbolTable.names() lists every mapped symbol name, sorted.
class SymbolTable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QStringList names() const;
    Q_INVOKABLE bool has(const QString& symbol) const { return iconFor(symbol).has_value(); }
};

// A symbol drawn at `size` logical pixels in `color`; an unknown name draws nothing and warns.
class SymbolImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool known READ known NOTIFY symbolChanged)
public:
    explicit SymbolImage(QQuickItem* parent = nullptr);
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal size() const { return size_; }
    void setSize(qreal size);
    bool known() const { return drawing_.has_value(); }
    void paint(QPainter* painter) override;

signals:
    void symbolChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString symbol_;
    std::optional<IconDrawing> drawing_;
    QColor color_ = Qt::black;
    qreal size_ = 13;
};

} // namespace kestrova::ui
