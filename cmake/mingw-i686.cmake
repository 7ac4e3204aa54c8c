# Cross build for 32-bit Windows with Debian's i686-w64-mingw32 toolchain (the posix thread model, which
# the engine's std::thread, std::recursive_mutex and std::condition_variable need with GCC 12).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GW_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${GW_MINGW_PREFIX}-gcc-posix ${GW_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${GW_MINGW_PREFIX}-g++-posix ${GW_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${GW_MINGW_PREFIX}-windres REQUIRED)

# Roots given on the command line (a GoogleTest built for the target, say) are kept.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${GW_MINGW_PREFIX})
# Libraries, headers and packages come from the target's roots; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2 registers, rounded to float and double as on 64-bit builds: the x87 unit's
# excess precision would make the game's float arithmetic differ from every other build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Every program runs on a bare Windows: the C and C++ runtimes and the thread library are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the cross-built test programs, so that CTest can list and run GoogleTest cases.
find_program(GW_WINE NAMES wine)
if(GW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${GW_WINE}")
endif()
