# Cross-building for 64-bit ARM (arm64) on an x86-64 Debian: Debian's cross compiler and the
# arm64 libraries of a multiarch install. Programs built here run under qemu-user, through
# binfmt_misc or the emulator below (tests that CMake itself starts).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The arm64 libraries are in the machine's own root (/lib/aarch64-linux-gnu), so qemu takes them
# from there, with arm64's C library: naming the cross compiler's own (-L /usr/aarch64-linux-gnu)
# mixed another C library with them, and a test's first thread never started.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
# Qt's code generators (moc, uic, rcc) are the build machine's.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
