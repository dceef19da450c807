// Which OpenGL implementations draw on the CPU, where the software renderer is used instead.
#include <gtest/gtest.h>

#include "platform/sdl/SdlApp.h"

using Platform::Sdl::IsSoftwareRasterizer;

// Feeds sample renderer strings to IsSoftwareRasterizer; EXPECT_EQ lets the remaining rows run
// after a mismatch and prints the string that failed.
TEST(RendererChoice, OpenGlDrawnOnTheCpuIsToldFromAGpu) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // LLVM 15.0.6 appears in both the llvmpipe row and a hardware row, so that text alone cannot
    // decide. An empty string counts as hardware.
    for (Case c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                   {"softpipe", true},
                   {"Software Rasterizer", true},
                   {"Google SwiftShader", true},
                   {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
                   {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                   {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                   {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                   {"Mali-G78", false},
                   {"", false}})
        EXPECT_EQ(IsSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}
