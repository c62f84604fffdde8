# Turns data/lunar-years.txt ("year HEXWORD" per line, years 1000 to 2050 in order) into a C++
# source holding the words, so the program carries its lunar calendar and reads no file at run
# time. Run at build time: cmake -DINPUT=<txt> -DOUTPUT=<cpp> -P GenerateLunarTable.cmake
file(STRINGS "${INPUT}" lines REGEX "[^ \t]")
set(expected 1000)
set(words "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9]+)[ \t]+([0-9A-Fa-f]+)[ \t]*$")
    message(FATAL_ERROR "lunar table: malformed line '${line}'")
  endif()
  if(NOT CMAKE_MATCH_1 EQUAL expected)
    message(FATAL_ERROR "lunar table: year ${CMAKE_MATCH_1} where ${expected} was expected")
  endif()
  string(LENGTH "${CMAKE_MATCH_2}" digits)
  if(NOT digits EQUAL 8)
    message(FATAL_ERROR "lunar table: the word of ${CMAKE_MATCH_1} is not 8 hexadecimal digits")
  endif()
  string(APPEND words "    0x${CMAKE_MATCH_2}u, // ${CMAKE_MATCH_1}\n")
  math(EXPR expected "${expected} + 1")
endforeach()
if(NOT expected EQUAL 2051)
  message(FATAL_ERROR "lunar table: ends before 2050")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Generated from core/dday/data/lunar-years.txt by GenerateLunarTable.cmake. Do not edit.
#include \"core/dday/LunarTable.h\"

namespace pelimo {

const std::array<std::uint32_t, kLunarTableYearCount> lunarTableYears = {
${words}};

} // namespace pelimo
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
