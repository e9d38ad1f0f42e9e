#include "app/SceneBackend.h"

#include <gtest/gtest.h>

using kestrova::app::isSoftwareRasterizer;

TEST(SceneBackend, SoftwareRasterizersAreToldFromGPUs) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSoftwareRasterizer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

// The renderer is asked in a child process: its first line is the answer, and a child that fails, hangs
// or cannot start gives none (the software renderer is then chosen, as where no OpenGL context exists).
TEST(SceneBackend, TheProbeChildAnswersOnItsFirstLineOrNotAtAll) {
    using kestrova::app::probeOpenGLRenderer;
    const QString sh = QStringLiteral("/bin/sh");
    const struct {
        const char* script;
        int timeoutMs;
        const char* renderer;
    } cases[] = {
        {"printf 'llvmpipe (LLVM 15.0.6, 256 bits)\\nsecond line\\n'", 10000, "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"echo \"$KESTROVA_PROBE_OPENGL\"", 10000, "1"}, // the child knows it is the probe
        {"echo 'Mesa Intel(R) UHD Graphics 620'; exit 1", 10000, ""},
        {"kill -SEGV $$", 10000, ""},
        {"sleep 30", 300, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probeOpenGLRenderer(sh, {QStringLiteral("-c"), QString::fromLatin1(c.script)}, c.timeoutMs),
                  QString::fromLatin1(c.renderer))
            << c.script;
    EXPECT_EQ(probeOpenGLRenderer(QStringLiteral("/nonexistent/kestrova"), {}, 1000), QString());
}
