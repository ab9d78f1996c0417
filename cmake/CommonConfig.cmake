# One interface target that carries the language level, warnings and Qt hygiene for every target. It links
# no Qt module: each target names the ones it uses.
add_library(klv_common INTERFACE)
target_compile_features(klv_common INTERFACE cxx_std_20)
target_compile_options(klv_common INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual)
if(KLV_WERROR)
  target_compile_options(klv_common INTERFACE -Werror)
endif()
# Text crosses between bytes and QString only through an explicit encoding, URLs are never made from bare
# strings, and signal and slot arguments never narrow.
target_compile_definitions(klv_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING)
target_include_directories(klv_common INTERFACE ${PROJECT_SOURCE_DIR})

# klv_add_test(NAME SOURCES... LIBS ...) registers a QtTest executable run offscreen.
function(klv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE klv_common Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()
