// A bare Qt Quick window that moves dots along cubic curves and draws nothing else: what the dots alone
// cost on this renderer and display. Each dot is a small image node of its own, moved on a timer, the
// cheapest way the scene graph has to move a dot; each swapped frame prints one line "frame".
//
//   dot-floor [--dots N] [--length PX] [--radius PX] [--interval MS] [--size WxH]
//   (defaults: 42 dots, 480 px curves, radius 3, every 66 ms, 1100x700)
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Curve {
    QPointF a, b, c, d;
    QPointF at(double p) const {
        const double s = 1 - p;
        return s * s * s * a + 3 * s * s * p * b + 3 * s * p * p * c + p * p * p * d;
    }
    double length() const {
        double total = 0;
        QPointF last = a;
        for (int i = 1; i <= 200; ++i) {
            const QPointF next = at(i / 200.0);
            total += std::hypot(next.x() - last.x(), next.y() - last.y());
            last = next;
        }
        return total;
    }
};

// A ribbon-like S-curve from the left towards the right, rising or falling by `drop`, whose length is
// `length` (found by bisection on its width).
Curve curveOfLength(QPointF start, double drop, double length) {
    double lo = 0, hi = length;
    Curve curve;
    for (int i = 0; i < 40; ++i) {
        const double width = (lo + hi) / 2;
        const double mid = start.x() + width / 2;
        const QPointF end(start.x() + width, start.y() + drop);
        curve = {start, {mid, start.y()}, {mid, end.y()}, end};
        (curve.length() < length ? lo : hi) = width;
    }
    return curve;
}

class DotField : public QQuickItem {
public:
    DotField(int dots, double length, double radius, QSizeF size) : radius_(radius) {
        setFlag(ItemHasContents, true);
        setSize(size);
        // Seven dots a curve, as on a busy ribbon; the curves fan out over the window's height.
        const int curves = std::max(1, (dots + 6) / 7);
        for (int i = 0; i < dots; ++i) {
            const int k = i % curves;
            const double y = 40 + (size.height() - 80) * (curves > 1 ? double(k) / (curves - 1) : 0.5);
            const double drop = (k % 2 ? -1 : 1) * std::min(120.0, size.height() / 4);
            const double startY = std::clamp(y, 40.0, size.height() - 40 - std::abs(drop));
            dots_.push_back({curveOfLength({40, drop < 0 ? startY + std::abs(drop) : startY}, drop, length),
                             double(i / curves) / 7, 0.18 + 0.72 * (k % 5) / 4.0});
        }
        clock_.start();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        auto* root = static_cast<QSGTransformNode*>(old);
        if (!root) {
            root = new QSGTransformNode;
            const int side = int(std::ceil(2 * radius_ + 2));
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(10, 132, 255, 230));
            p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius_, radius_);
            p.end();
            texture_ = window()->createTextureFromImage(image);
            for (std::size_t i = 0; i < dots_.size(); ++i) {
                QSGImageNode* node = window()->createImageNode();
                node->setTexture(texture_);
                node->setOwnsTexture(false);
                node->setRect(0, 0, side, side);
                root->appendChildNode(node);
            }
        }
        const double seconds = clock_.elapsed() / 1000.0;
        const double side = std::ceil(2 * radius_ + 2);
        QSGNode* child = root->firstChild();
        for (const Dot& d : dots_) {
            double p = d.phase + seconds * d.speed;
            p -= std::floor(p);
            const QPointF centre = d.curve.at(p);
            static_cast<QSGImageNode*>(child)->setRect(
                QRectF(std::round(centre.x() - side / 2), std::round(centre.y() - side / 2), side, side));
            child = child->nextSibling();
        }
        return root;
    }

private:
    struct Dot {
        Curve curve;
        double phase;
        double speed;
    };
    std::vector<Dot> dots_;
    double radius_;
    QSGTexture* texture_ = nullptr;
    QElapsedTimer clock_;
};

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dotsOption("dots", "dots", "N", "42");
    const QCommandLineOption lengthOption("length", "curve length", "PX", "480");
    const QCommandLineOption radiusOption("radius", "dot radius", "PX", "3");
    const QCommandLineOption intervalOption("interval", "frame interval", "MS", "66");
    const QCommandLineOption sizeOption("size", "window size", "WxH", "1100x700");
    parser.addOptions({dotsOption, lengthOption, radiusOption, intervalOption, sizeOption});
    parser.addHelpOption();
    parser.process(app);
    const QStringList size = parser.value(sizeOption).split('x');
    const QSizeF windowSize(size.value(0).toDouble(), size.value(1).toDouble());
    if (windowSize.isEmpty()) parser.showHelp(2);

    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(windowSize.toSize());
    auto* field = new DotField(std::max(0, parser.value(dotsOption).toInt()),
                               std::max(1.0, parser.value(lengthOption).toDouble()),
                               std::max(0.5, parser.value(radiusOption).toDouble()), windowSize);
    field->setParentItem(window.contentItem());
    QObject::connect(&window, &QQuickWindow::frameSwapped, [] {
        std::puts("frame");
        std::fflush(stdout);
    });
    QTimer timer;
    timer.setInterval(std::max(1, parser.value(intervalOption).toInt()));
    QObject::connect(&timer, &QTimer::timeout, field, &QQuickItem::update);
    timer.start();
    window.show();
    return app.exec();
}
