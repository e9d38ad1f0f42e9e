#include "app/SceneBackend.h"

#include <algorithm>
#include <cstdio>

#include <QAnimationDriver>
#include <QBasicTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimerEvent>

namespace kestrova::app {
namespace {
const QLoggingCategory& sceneLog() {
    static const QLoggingCategory category("com.vond.Kestrova.scene", QtInfoMsg);
    return category;
}
} // namespace

bool isSoftwareRasterizer(const QString& renderer) {
    static const char* const names[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"};
    for (const char* name : names)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

namespace {

// The renderer string of a throw-away context, or empty where no OpenGL context can be made.
QString openGLRenderer() {
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

// Advances the animations on a timer of its own; the time it reports is the base driver's, which
// counts from each start as Qt's animation timer expects.
class PacedAnimationDriver : public QAnimationDriver {
public:
    explicit PacedAnimationDriver(int framesPerSecond) : interval_(std::max(1, 1000 / std::max(1, framesPerSecond))) {}

protected:
    void start() override {
        timer_.start(interval_, Qt::PreciseTimer, this);
        QAnimationDriver::start();
    }
    void stop() override {
        timer_.stop();
        QAnimationDriver::stop();
    }
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == timer_.timerId()) advance();
    }

private:
    int interval_;
    QBasicTimer timer_;
};

} // namespace

void paceAnimations(int framesPerSecond) {
    static auto* driver = new PacedAnimationDriver(framesPerSecond); // lives for the process
    driver->install();
    // A window asks its platform for a frame 5 ms after the first change; a pass publishes its figures
    // over several turns of the event loop, so each pass drew up to five frames. One frame's time
    // gathers them into one. Qt reads this once, at the first update, so it is set before any window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", QByteArray::number(1000 / std::max(1, framesPerSecond)));
}

int printOpenGLRenderer(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::fputs(openGLRenderer().toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

QString probeOpenGLRenderer(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOpenGLProbeVariable), QStringLiteral("1"));
    // The same windowing system as this process, so the answer is about the display it will draw on.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    probe.setProcessEnvironment(environment);
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(program, arguments, QIODevice::ReadOnly);
    if (!probe.waitForStarted(timeoutMs)) return {};
    if (!probe.waitForFinished(timeoutMs)) {
        probe.kill();
        probe.waitForFinished(1000);
        return {};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) return {};
    const QByteArray out = probe.readAllStandardOutput();
    return QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
}

bool chooseSceneBackend() {
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return false;
    // The offscreen and minimal platforms have no OpenGL of their own to ask.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
    const QString renderer = probeOpenGLRenderer(QCoreApplication::applicationFilePath(), {}, 10000);
    const bool software = renderer.isEmpty() || isSoftwareRasterizer(renderer);
    if (software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(sceneLog).noquote() << "scene graph:" << (software ? "software" : "OpenGL") << "- OpenGL renderer:"
                               << (renderer.isEmpty() ? QStringLiteral("none") : renderer);
    return software;
}

} // namespace kestrova::app
