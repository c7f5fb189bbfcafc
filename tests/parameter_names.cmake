# Every test program's list of its tests names each parameter in words: a
# parameter GoogleTest cannot print shows as its bytes ("40-byte object
# <…>"), pointers among them, so that the names CTest lists change from one
# build to the next. Run as a test:
#   cmake -DPROGRAMS=<program>|... -DLAUNCH=<word>|... -P parameter_names.cmake
string(REPLACE "|" ";" programs "${PROGRAMS}")
string(REPLACE "|" ";" launch "${LAUNCH}")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${launch} ${program} --gtest_list_tests
                  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${program} --gtest_list_tests ended with ${result}:\n${errors}")
  endif()
  string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" unnamed "${listed}")
  foreach(line IN LISTS unnamed)
    message(SEND_ERROR "${program} lists a parameter by its bytes, not by a name:\n${line}")
  endforeach()
endforeach()
