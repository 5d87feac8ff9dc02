# 64-bit Windows programs with MinGW-w64:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTOVRELL_WITH_QT=OFF -DTOVRELL_GTEST_FROM_SOURCE=ON
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOVRELL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
