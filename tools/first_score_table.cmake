# Gives the play folder the default high-score table where it has none. Once
# a game has been played there the table is the player's: a rebuild leaves it
# as it is, whatever it holds.
#   cmake -DDEFAULT_TABLE=<the table as built> -DTABLE=<the play folder's> -P first_score_table.cmake
if(NOT DEFINED DEFAULT_TABLE OR NOT DEFINED TABLE)
  message(FATAL_ERROR "first_score_table.cmake takes -DDEFAULT_TABLE=... and -DTABLE=...")
endif()
if(EXISTS "${TABLE}" OR IS_SYMLINK "${TABLE}")
  return()
endif()
# Copied beside it and renamed, so that an interrupted copy leaves no table
# that would pass for the player's.
file(COPY_FILE "${DEFAULT_TABLE}" "${TABLE}.new")
file(RENAME "${TABLE}.new" "${TABLE}")
message(STATUS "Made the default high-score table ${TABLE}")
