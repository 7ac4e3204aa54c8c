// The working defaults of the optional services: each returns at once, blocks nothing and claims nothing
// it did not do.
#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace {

namespace gp = gw::platform;

TEST(PlatformDefaults, OptionalServicesReturnAtOnceAndClaimNothing) {
    gp::PlayWave("WAV\\over.wav");
    EXPECT_FALSE(gp::ShellOpen("https://example.org/", true)) << "nothing was opened";
    testing::internal::CaptureStderr();
    gp::ShowMessageBox("Could not read clip", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Gatewarden: Could not read clip\n");
    EXPECT_FALSE(gp::SetCaptionText(nullptr, "Gatewarden", 1000)) << "no caption is shown";
    gp::SetMinimised(nullptr, true);
    gp::StackBelow(nullptr, nullptr);
}

}  // namespace
