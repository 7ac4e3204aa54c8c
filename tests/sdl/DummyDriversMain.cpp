// Test entry point: SDL on its dummy video and audio drivers (no display or sound card needed) and a
// throwaway per-user data folder.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Windows at their own size, whatever scale the tester's desktop asks for.
    unsetenv("GATEWARDEN_SCALE");
    unsetenv("GDK_SCALE");
    // The per-user data folder goes to a fresh temporary folder, not the tester's home.
    char home[] = "/tmp/gw_sdl_home_XXXXXX";
    if (mkdtemp(home) != nullptr) setenv("XDG_DATA_HOME", home, 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
