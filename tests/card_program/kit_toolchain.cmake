# The toolchain file with a second compiler prefix and sysroot, as a
# console's software kit gives them: the prefix is made of links to the
# compiler of this build, the sysroot is a link to its libraries. The build
# configured with them must use them, and builds the device seam with them.
#
#   cmake -DSOURCE=<project> -DTOOLCHAIN=<toolchain file> -DCOMPILER=<this build's C compiler>
#         -DSYSROOT=<this build's sysroot> -DWORK=<scratch folder> -P kit_toolchain.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(tools ${COMPILER} DIRECTORY)
get_filename_component(name ${COMPILER} NAME)
string(REGEX REPLACE "gcc$" "" prefix ${name})
set(kit ${WORK}/bin/armv4t-vo2vkit-linux-gnueabi-)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
file(GLOB programs ${tools}/${prefix}*)
foreach(program ${programs})
  get_filename_component(name ${program} NAME)
  string(LENGTH ${prefix} length)
  string(SUBSTRING ${name} ${length} -1 tool)
  file(CREATE_LINK ${program} ${kit}${tool} SYMBOLIC)
endforeach()
file(CREATE_LINK ${SYSROOT} ${WORK}/sysroot SYMBOLIC)

function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("Configuring with the kit's prefix and sysroot"
    ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DVO2V_ARM_PREFIX=${kit} -DVO2V_ARM_SYSROOT=${WORK}/sysroot
    -DVO2V_PLATFORM=device -DVO2V_TESTS=OFF -DVO2V_BENCH=OFF)
file(STRINGS ${WORK}/build/CMakeCache.txt archiver REGEX "^CMAKE_AR:")
if(NOT archiver STREQUAL "CMAKE_AR:FILEPATH=${kit}ar")
  message(FATAL_ERROR "The kit's archiver is not the build's: ${archiver}")
endif()

run("Building the device seam" ${CMAKE_COMMAND} --build ${WORK}/build --target vo2vdevice --verbose)
foreach(expected "${kit}g++ --sysroot=${WORK}/sysroot " "${kit}ar ")
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "The build did not run '${expected}':\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
