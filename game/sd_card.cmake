# The folder for the hand-held's SD card, copied to the card as it is:
# build/sdcard/vo2v7k/ with the game under the menu program's extension for
# programs and the data files it loads beside it.
set(SD_CARD_DIR ${CMAKE_BINARY_DIR}/sdcard/vo2v7k)
set(SD_CARD_DATA PFont.bpa smalfont.bmp 7k1.lvl 7k2.lvl 7k3.lvl 7k4.lvl 7k5.lvl 7k6.lvl 7k7.lvl
    7k8.lvl VO2V_7KR.bnx)
list(TRANSFORM SD_CARD_DATA PREPEND ${VO2V_BIN_DIR}/)
# The default high-score table, not one a game played in build/bin has written.
list(APPEND SD_CARD_DATA ${VO2V_AS_BUILT_DIR}/7k_pa.lvl)
add_custom_target(sd_card ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SD_CARD_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SD_CARD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vo2v7k> ${SD_CARD_DIR}/vo2v7k.vpe
  COMMAND ${CMAKE_COMMAND} -E copy ${SD_CARD_DATA} ${SD_CARD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VO2V_BIN_DIR}/grafica ${SD_CARD_DIR}/grafica
  COMMENT "Laying out the SD card folder ${SD_CARD_DIR}")
add_dependencies(sd_card vo2v7k game_data)
