# Cross build for the VO2V with Debian's arm-linux-gnueabi compiler (ARM EABI,
# soft float). The libraries come from Debian's armel packages unpacked by
# scripts/arm_sysroot into VO2V_ARM_SYSROOT (default: <build>/sysroot).
# Programs built here run on the PC under qemu-arm, which the build uses to
# run its data tools and the tests.
#
#   scripts/arm_sysroot build-arm/sysroot
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

if(NOT VO2V_ARM_SYSROOT)
  set(VO2V_ARM_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
endif()
set(VO2V_ARM_SYSROOT ${VO2V_ARM_SYSROOT} CACHE PATH "Unpacked armel packages (scripts/arm_sysroot)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VO2V_ARM_SYSROOT)
if(NOT EXISTS ${VO2V_ARM_SYSROOT}/usr/include/SDL/SDL.h)
  message(FATAL_ERROR "No armel libraries in ${VO2V_ARM_SYSROOT}: run scripts/arm_sysroot ${VO2V_ARM_SYSROOT}")
endif()
set(CMAKE_SYSROOT ${VO2V_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VO2V_ARM_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${VO2V_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${VO2V_ARM_SYSROOT}/usr/share/pkgconfig")

# The hand-held's ARM920T is an ARMv4T without a floating-point unit: our own
# code is compiled for it (VO2V_ARM_FLOAT=soft). The C and C++ libraries of
# Debian's armel packages need ARMv5TE, and so does the linked program.
# VO2V_ARM_FLOAT=vfp uses VFP instructions with the same calling convention
# and libraries: the same IEEE results, several times quicker under qemu-arm,
# for runs of the tests; the hand-held cannot run it.
set(VO2V_ARM_FLOAT soft CACHE STRING "soft (the hand-held) or vfp (quicker under qemu-arm)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VO2V_ARM_FLOAT)
if(VO2V_ARM_FLOAT STREQUAL "vfp")
  set(VO2V_ARM_FLAGS "-march=armv5te -mfpu=vfp -mfloat-abi=softfp")
else()
  set(VO2V_ARM_FLAGS "-march=armv4t -mtune=arm920t -mfloat-abi=soft")
endif()
set(CMAKE_C_FLAGS_INIT "${VO2V_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VO2V_ARM_FLAGS}")
set(VO2V_LINK_STATIC ON CACHE BOOL "Link every library that comes as a static one statically")

find_program(VO2V_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VO2V_QEMU_ARM};-L;${VO2V_ARM_SYSROOT})

# No debug information: the emulated builds compile in far less time, and the
# card gets a smaller program.
set(CMAKE_C_FLAGS_RELWITHDEBINFO_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-O2 -DNDEBUG")
