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
