# Cross-building for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu). The tests run under qemu-user's qemu-aarch64
# (Debian's qemu-user) where it is installed, with the target's C and C++
# libraries from the cross compiler's folder.
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake \
#         -DVELMOT_GTEST_SOURCE=/usr/src/googletest
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELMOT_TARGET_TRIPLE aarch64-linux-gnu)
set(VELMOT_TARGET_ROOT /usr/${VELMOT_TARGET_TRIPLE})

set(CMAKE_C_COMPILER ${VELMOT_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELMOT_TARGET_TRIPLE}-g++)

# Libraries, headers and packages of the target only (the cross compiler's
# folder, and the prefixes given for the target's own packages in
# CMAKE_PREFIX_PATH); programs of this machine.
set(CMAKE_FIND_ROOT_PATH ${VELMOT_TARGET_ROOT} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest, GoogleTest's test discovery and the end-to-end tests start the
# target's programs through this.
find_program(VELMOT_QEMU_AARCH64 qemu-aarch64)
if(VELMOT_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMOT_QEMU_AARCH64} -L ${VELMOT_TARGET_ROOT})
endif()
