#pragma once

#include <QString>
#include <QStringList>

namespace kestrova::app {

// Whether an OpenGL renderer string names a software rasteriser (Mesa's llvmpipe, softpipe, swrast).
bool isSoftwareRasterizer(const QString& renderer);

// The environment variable that turns a start of the program into the renderer probe alone.
inline constexpr char kOpenGLProbeVariable[] = "KESTROVA_PROBE_OPENGL";

// The probe's own run: prints the OpenGL renderer string of a throw-away context (nothing where none can
// be made) and returns the exit status.
int printOpenGLRenderer(int argc, char** argv);

// The renderer string a probe program prints on its first line, or empty when it cannot be started, fails
// or has not finished within the timeout (it is then killed).
QString probeOpenGLRenderer(const QString& program, const QStringList& arguments, int timeoutMs);

// Picks the scene graph before the first Quick window exists. Where OpenGL is rendered on the
// processor (no GPU, a virtual display, a remote session), Qt Quick's software renderer repaints only
// the regions that changed, where OpenGL through a software rasteriser redraws the whole window for
// every frame; a monitor that updates every few seconds then costs a fraction of the processor time.
// A backend the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone. Returns whether the
// software renderer was chosen. The renderer is asked in a short-lived copy of the program: a software
// rasteriser's driver maps LLVM, about 50 MiB that would stay resident for the life of a process that
// then never draws with it.
bool chooseSceneBackend();

// Drives Qt's animations at a steady rate instead of as fast as the event loop allows: the software
// renderer has no display refresh to pace it, and on a virtual display it ran animations at 120 frames a
// second. Installed for the life of the process.
void paceAnimations(int framesPerSecond);

} // namespace kestrova::app
