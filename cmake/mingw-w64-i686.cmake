# 32-bit Windows programs with MinGW-w64 (32-bit Windows is still a target):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
#         -DTOVRELL_WITH_QT=OFF -DTOVRELL_GTEST_FROM_SOURCE=ON
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOVRELL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
