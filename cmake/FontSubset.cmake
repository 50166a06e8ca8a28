# vexa_subset_font(OUTPUT font FONT source CHARACTERS list): the TrueType `source` cut down to the
# characters in `list` (code points, one U+XXXX a line), with no hinting or layout tables: the
# atlas is baked at one size and lays out glyph by glyph. The build fails when the source lacks
# one of them. A character set in, a font out: one call per script once the game speaks several.
find_program(VEXA_PYFTSUBSET pyftsubset)
function(vexa_subset_font)
  cmake_parse_arguments(A "" "OUTPUT;FONT;CHARACTERS" "" ${ARGN})
  if(NOT VEXA_PYFTSUBSET)
    message(FATAL_ERROR "pyftsubset (Debian's fonttools) is missing; run scripts/setup")
  endif()
  get_filename_component(dir "${A_OUTPUT}" DIRECTORY)
  add_custom_command(OUTPUT "${A_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${VEXA_PYFTSUBSET}" "${A_FONT}" "--unicodes-file=${A_CHARACTERS}" "--output-file=${A_OUTPUT}"
            --no-hinting --layout-features= --no-ignore-missing-unicodes --name-IDs=0,1,2,3,4,5,6,13,14
    DEPENDS "${A_FONT}" "${A_CHARACTERS}"
    COMMENT "Cutting the UI font down to the characters the game draws"
    VERBATIM)
endfunction()
