# vexa_subset_font(OUTPUT font FONT source [FONT_NUMBER n] CHARACTERS list): the face `source`
# (face n of a collection) cut down to the characters in `list` (code points, one U+XXXX a line),
# with no hinting, layout or vertical tables: the atlas is baked at one size and lays out glyph by
# glyph, left to right.
# The build fails when the source lacks one of them. One call per script's face.
find_program(VEXA_PYFTSUBSET pyftsubset)
function(vexa_subset_font)
  cmake_parse_arguments(A "" "OUTPUT;FONT;FONT_NUMBER;CHARACTERS" "" ${ARGN})
  if(NOT VEXA_PYFTSUBSET)
    message(FATAL_ERROR "pyftsubset (Debian's fonttools) is missing; run scripts/setup")
  endif()
  if(NOT A_FONT_NUMBER)
    set(A_FONT_NUMBER 0)
  endif()
  get_filename_component(dir "${A_OUTPUT}" DIRECTORY)
  get_filename_component(name "${A_OUTPUT}" NAME)
  add_custom_command(OUTPUT "${A_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${VEXA_PYFTSUBSET}" "${A_FONT}" "--font-number=${A_FONT_NUMBER}" "--unicodes-file=${A_CHARACTERS}"
            "--output-file=${A_OUTPUT}" --no-hinting --desubroutinize --layout-features= --no-ignore-missing-unicodes
            --drop-tables+=GDEF,GPOS,GSUB,BASE,kern,vhea,vmtx,VORG,FFTM
            --name-IDs=0,1,2,3,4,5,6,13,14
    DEPENDS "${A_FONT}" "${A_CHARACTERS}"
    COMMENT "Cutting ${name} down to the characters its languages draw"
    VERBATIM)
endfunction()
