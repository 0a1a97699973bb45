# Cross-compiles Dunvel for 64-bit Windows with mingw-w64 on Linux:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs are linked statically (libstdc++, libgcc and the C++ run time
# inside the .exe), so a Windows user needs nothing but the .exe itself. Tests
# run through Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DUNVEL_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model
# of this GCC lacks. Its thread library is linked in statically like the rest.
set(CMAKE_C_COMPILER ${DUNVEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DUNVEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DUNVEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DUNVEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# This GCC's string code gives false -Wrestrict warnings when optimising
# (GCC bug 105329); they would stop a build that treats warnings as errors.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# One .exe with no DLL of the compiler beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and test discovery start the Windows programs through Wine.
find_program(DUNVEL_WINE NAMES wine wine64)
if(DUNVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DUNVEL_WINE})
endif()
