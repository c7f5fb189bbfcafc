# The card program as the hand-held's system takes it: no instructions for a
# processor above ARMv5TE (what Debian's armel C and C++ libraries need), no
# debug information, linked to run at a fixed address (no PIE).
#
#   cmake -DPROGRAM=<vo2v7k.vpe> -DREADELF=<readelf> -P card_program_checks.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${READELF} -h -S -A -W ${PROGRAM}
                OUTPUT_VARIABLE elf ERROR_VARIABLE elf RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}:\n${elf}")
endif()

set(allowed Pre-v4 v4 v4T v5T v5TE)
string(REGEX MATCH "Tag_CPU_arch: ([^\n]*)" found "${elf}")
if(NOT CMAKE_MATCH_1 IN_LIST allowed)
  message(FATAL_ERROR "The card program asks for a ${CMAKE_MATCH_1} processor, more than ARMv5TE:\n${elf}")
endif()
string(REGEX MATCHALL "\\.debug_[a-z_]*" debug "${elf}")
if(debug)
  message(FATAL_ERROR "The card program carries debug information: ${debug}")
endif()
if(NOT elf MATCHES "Type: +EXEC ")
  message(FATAL_ERROR "The card program is not linked to a fixed address:\n${elf}")
endif()
file(SIZE ${PROGRAM} size)
message(STATUS "${PROGRAM}: ${size} bytes, for ARM ${CMAKE_MATCH_1}")
