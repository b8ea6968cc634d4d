# orvelo_add_library(<name> [QT] SOURCES <files...> LINK <targets...>)
# One static library per source folder, reached as "<folder>/<Header>.h". Its LINK line is
# the folder's place in the layering: only folders below it. QT runs moc on its sources.
function(orvelo_add_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()
