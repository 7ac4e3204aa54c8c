# Checks that the rules' arithmetic is the same on every build: no long double (its width differs
# between builds), no fused multiply-add, and no library maths but the correctly rounded sqrt (and the
# exact fabs, abs and floor). Run as: cmake -DGW_SOURCE_DIR=<root> -P CheckRulesArithmetic.cmake
file(GLOB _gw_rules "${GW_SOURCE_DIR}/game/*.cpp" "${GW_SOURCE_DIR}/game/*.h")
list(FILTER _gw_rules EXCLUDE REGEX "/Game\\.(cpp|h)$")  # the game window, not the rules
set(_gw_found "")
foreach(file ${_gw_rules})
  file(STRINGS "${file}" _gw_lines)
  set(_gw_number 0)
  foreach(line IN LISTS _gw_lines)
    math(EXPR _gw_number "${_gw_number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "long double|[0-9.]L\\b|\\b(pow|exp|exp2|expm1|log|log2|log10|log1p|sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|hypot|cbrt|fma|erf|erfc|tgamma|lgamma|remainder|fmod)[fl]?[ ]*\\(")
      list(APPEND _gw_found "${file}:${_gw_number}: ${line}")
    endif()
  endforeach()
endforeach()
if(_gw_found)
  list(JOIN _gw_found "\n" _gw_text)
  message(FATAL_ERROR "arithmetic that differs between builds in the rules:\n${_gw_text}")
endif()
message(STATUS "the rules use no long double, fused multiply-add or library maths but sqrt")
