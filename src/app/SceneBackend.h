#pragma once

#include <QString>

namespace kestrova::app {

// Whether an OpenGL renderer string names a software rasteriser (Mesa's llvmpipe, softpipe, swrast).
bool isSoftwareRasterizer(const QString& renderer);

// Picks the scene graph before the first Quick window exists. Where OpenGL is rendered on the
// processor (no GPU, a virtual display, a remote session), Qt Quick's software renderer repaints only
// the regions that changed, where OpenGL through a software rasteriser redraws the whole window for
// every frame; a monitor that updates every few seconds then costs a fraction of the processor time.
// A backend the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone. Returns whether the
// software renderer was chosen.
bool chooseSceneBackend();

// Drives Qt's animations at a steady rate instead of as fast as the event loop allows: the software
// renderer has no display refresh to pace it, and on a virtual display it ran animations at 120 frames a
// second. Installed for the life of the process.
void paceAnimations(int framesPerSecond);

} // namespace kestrova::app
