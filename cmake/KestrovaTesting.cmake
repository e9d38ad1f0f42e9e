include(GoogleTest)

# kestrova_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [GUI] [LABELS l ...])
# One executable per test file group; GUI tests get a QGuiApplication, the rest a QCoreApplication.
# Every test runs with its own temporary XDG folders (see tests/support/TestMain.cpp).
function(kestrova_add_gtest name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  kestrova_target_defaults(${name})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE kestrova_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE kestrova_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    KESTROVA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}")
endfunction()
