# orvelo_embed_asset(<target> <file> <symbol>) builds the bytes of <file> into <target> as
# `const unsigned char <symbol>[]` and `const size_t <symbol>Size` in namespace
# orvelo::engine, regenerated when the file changes. Run with -P, this file writes that
# source: -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<symbol>.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  file(WRITE "${OUTPUT}" "// Made from ${INPUT} by cmake/EmbedAsset.cmake.\n#include <cstddef>\n"
       "namespace orvelo::engine {\nextern const unsigned char ${SYMBOL}[];\nextern const size_t ${SYMBOL}Size;\n"
       "const unsigned char ${SYMBOL}[] = {\n${bytes}};\nconst size_t ${SYMBOL}Size = ${size};\n"
       "}  // namespace orvelo::engine\n")
  return()
endif()

function(orvelo_embed_asset target file symbol)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedAsset.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedAsset.cmake
    COMMENT "Building ${file} into the program")
  target_sources(${target} PRIVATE ${output})
endfunction()
