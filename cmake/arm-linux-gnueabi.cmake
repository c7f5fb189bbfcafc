# Cross build for the VO2V with an ARM EABI Linux cross compiler and a folder
# of the target's libraries (a sysroot). Programs built here also run on the
# PC under qemu-arm, which the build uses to run its data tools and the tests.
#
# The compiler is <VO2V_ARM_PREFIX>gcc and <VO2V_ARM_PREFIX>g++, and the
# libraries come from VO2V_ARM_SYSROOT:
#   - by default Debian's cross compiler (prefix arm-linux-gnueabi-) and
#     Debian's armel packages, unpacked by scripts/arm_sysroot into
#     <build>/sysroot;
#   - for the hand-held's own processor, the console's software kit: its
#     compiler's prefix (say /opt/vo2vkit/bin/arm-linux-) and its sysroot,
#     which holds a C library for ARMv4T, SDL 1.2, SDL_mixer 1.2, libpng,
#     zlib and LZO 2.
#
#   scripts/arm_sysroot build-arm/sysroot
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VO2V_ARM_PREFIX arm-linux-gnueabi- CACHE STRING
    "Cross compiler prefix: <prefix>gcc and <prefix>g++ (a path may lead it)")
if(NOT VO2V_ARM_SYSROOT)
  set(VO2V_ARM_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
endif()
set(VO2V_ARM_SYSROOT ${VO2V_ARM_SYSROOT} CACHE PATH
    "The target's libraries and headers (scripts/arm_sysroot makes Debian's)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VO2V_ARM_PREFIX VO2V_ARM_SYSROOT)
set(CMAKE_C_COMPILER ${VO2V_ARM_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${VO2V_ARM_PREFIX}g++)
if(NOT EXISTS ${VO2V_ARM_SYSROOT}/usr/include/SDL/SDL.h)
  message(FATAL_ERROR "No SDL headers in ${VO2V_ARM_SYSROOT}: run scripts/arm_sysroot ${VO2V_ARM_SYSROOT} "
                      "for Debian's armel libraries, or give the software kit's sysroot")
endif()
set(CMAKE_SYSROOT ${VO2V_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VO2V_ARM_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${VO2V_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${VO2V_ARM_SYSROOT}/usr/lib/pkgconfig:${VO2V_ARM_SYSROOT}/usr/share/pkgconfig")

# The hand-held's ARM920T is an ARMv4T without a floating-point unit: our own
# code is compiled for it (VO2V_ARM_FLOAT=soft). The C and C++ libraries of
# Debian's armel packages need ARMv5TE, and so does the linked program.
# VO2V_ARM_FLOAT=vfp compiles for ARMv7 with VFP instructions, keeping the
# calling convention and the libraries: the same 32-bit layouts and IEEE
# results, for runs of the tests under qemu-arm, where it is many times
# quicker (hardware floating point, and 64-bit atomics as instructions rather
# than calls into the kernel's helpers, which emulation makes very slow); the
# hand-held cannot run it.
set(VO2V_ARM_FLOAT soft CACHE STRING "soft (the hand-held) or vfp (quicker under qemu-arm)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VO2V_ARM_FLOAT)
if(VO2V_ARM_FLOAT STREQUAL "vfp")
  set(VO2V_ARM_FLAGS "-march=armv7-a -mfpu=vfp -mfloat-abi=softfp")
else()
  set(VO2V_ARM_FLAGS "-march=armv4t -mtune=arm920t -mfloat-abi=soft")
endif()
set(CMAKE_C_FLAGS_INIT "${VO2V_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VO2V_ARM_FLAGS}")
set(VO2V_LINK_STATIC ON CACHE BOOL "Link every library that comes as a static one statically")

find_program(VO2V_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VO2V_QEMU_ARM};-L;${VO2V_ARM_SYSROOT})

# No debug information in the default configuration: the emulated builds
# compile in far less time, and the card gets a program of a fifth the size.
# Normal variables, which hide the cached ones: CMake appends its own
# defaults (-O2 -g) to any initial value given here, and keeps them in the
# cache of a tree once configured.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")
