# The game's content, generated at build time from the sources under tools/art
# and tools/levels into the folder beside the executable.

file(GLOB CONTENT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/content/*.cpp)
add_library(vo2vcontent STATIC ${CONTENT_SOURCES})
target_include_directories(vo2vcontent PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vo2vcontent PUBLIC PNG::PNG)
foreach(tool make_font make_levels make_high_scores make_pictures)
  if(TARGET ${tool})
    target_link_libraries(${tool} PRIVATE vo2vcontent)
  endif()
endforeach()

# The level check searches millions of states; it runs without the
# sanitizers even in a sanitizer build, with its own copy of the content code.
if(TARGET check_levels)
  target_link_libraries(check_levels PRIVATE PNG::PNG)
  target_sources(check_levels PRIVATE ${CONTENT_SOURCES})
  if(VO2V_SANITIZE)
    target_compile_options(check_levels PRIVATE -fno-sanitize=all)
    target_link_options(check_levels PRIVATE -fno-sanitize=all)
  endif()
endif()

set(ART_DIR ${CMAKE_CURRENT_SOURCE_DIR}/art)
set(LEVEL_DIR ${CMAKE_CURRENT_SOURCE_DIR}/levels)
set(GAME_DATA)

set(FONT_FILES ${VO2V_BIN_DIR}/PFont.bpa ${VO2V_BIN_DIR}/smalfont.bmp ${VO2V_BIN_DIR}/grafica/fa_giallo.png)
add_custom_command(OUTPUT ${FONT_FILES}
  COMMAND make_font ${ART_DIR}/pixel_font.txt ${VO2V_BIN_DIR}
  DEPENDS make_font ${ART_DIR}/pixel_font.txt
  COMMENT "Generating the font files")
list(APPEND GAME_DATA ${FONT_FILES})


set(LEVEL_FILES)
foreach(n 1 2 3 4 5 6 7 8)
  list(APPEND LEVEL_FILES ${VO2V_BIN_DIR}/7k${n}.lvl)
  list(APPEND LEVEL_SOURCES ${LEVEL_DIR}/7k${n}.txt)
endforeach()
add_custom_command(OUTPUT ${LEVEL_FILES}
  COMMAND make_levels ${LEVEL_DIR} ${VO2V_BIN_DIR}
  DEPENDS make_levels ${LEVEL_SOURCES}
  COMMENT "Generating the level files")
list(APPEND GAME_DATA ${LEVEL_FILES})

# The default high-score table, remade whenever its tool is; the tests and the
# SD card folder take it from here.
add_custom_command(OUTPUT ${VO2V_AS_BUILT_DIR}/7k_pa.lvl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VO2V_AS_BUILT_DIR}
  COMMAND make_high_scores ${VO2V_AS_BUILT_DIR}
  DEPENDS make_high_scores
  COMMENT "Generating the default high-score table")
list(APPEND GAME_DATA ${VO2V_AS_BUILT_DIR}/7k_pa.lvl)

set(PICTURE_NAMES 7k_tiles 7k_omino 7k_verme 7k_mele 7k_numeri01 7k_numeri02 7k_numeri03 7k_level
    7k_primascr 7k_pausa 7k_punteggi 7k_newrecord 7k_gameover 7k_storia 7k_menuscr 7k_initscr 7k_fine)
set(PICTURE_FILES)
foreach(name ${PICTURE_NAMES})
  list(APPEND PICTURE_FILES ${VO2V_BIN_DIR}/grafica/${name}.png)
endforeach()
file(GLOB ART_SOURCES CONFIGURE_DEPENDS ${ART_DIR}/*.txt)
add_custom_command(OUTPUT ${PICTURE_FILES}
  COMMAND make_pictures ${ART_DIR} ${VO2V_BIN_DIR}/grafica
  DEPENDS make_pictures ${ART_SOURCES}
  COMMENT "Generating the game's pictures")
list(APPEND GAME_DATA ${PICTURE_FILES})

# The pictures packed into the game's resource archive, so that they can come
# from the archive alone.
if(TARGET bnxpack)
  add_custom_command(OUTPUT ${VO2V_BIN_DIR}/VO2V_7KR.bnx
    COMMAND bnxpack ${VO2V_BIN_DIR}/VO2V_7KR.bnx ${PICTURE_FILES} ${VO2V_BIN_DIR}/grafica/fa_giallo.png
    DEPENDS bnxpack ${PICTURE_FILES} ${VO2V_BIN_DIR}/grafica/fa_giallo.png
    COMMENT "Packing the pictures into VO2V_7KR.bnx")
  list(APPEND GAME_DATA ${VO2V_BIN_DIR}/VO2V_7KR.bnx)
endif()

add_custom_target(game_data ALL DEPENDS ${GAME_DATA})

# The table in build/bin is the player's once a game has been played there:
# every build checks that there is one and makes it only where there is none.
# It is no output of the build, so that nothing the build remakes writes over it.
add_custom_target(play_score_table ALL
  COMMAND ${CMAKE_COMMAND} -DDEFAULT_TABLE=${VO2V_AS_BUILT_DIR}/7k_pa.lvl -DTABLE=${VO2V_BIN_DIR}/7k_pa.lvl
          -P ${CMAKE_CURRENT_SOURCE_DIR}/first_score_table.cmake
  VERBATIM)
add_dependencies(play_score_table game_data)
