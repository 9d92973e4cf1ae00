# lmr_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#              [WIDGETS] [XVFB] [TIMEOUT <s>] [LABELS <labels...>])
#
# One QtTest executable registered with ctest.
#   WIDGETS: runs on the offscreen platform (no display needed).
#   XVFB:    needs a real X server (engine previews, WebEngine); runs under its own xvfb-run.
# A test that names lmr_fake in LIBS runs the engine bridge on it (LMR_FAKE_ENGINE); any other test
# that reaches the bridge runs on the real engine.
function(lmr_add_test)
  cmake_parse_arguments(T "WIDGETS;XVFB" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  # Shared helpers (tests/support) are headers every test may include.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  if(lmr_fake IN_LIST T_LIBS)
    set_target_properties(${T_NAME} PROPERTIES LMR_FAKE_ENGINE ON)
  endif()
  if(T_XVFB)
    add_test(NAME ${T_NAME}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${T_NAME}>)
    list(APPEND T_LABELS xvfb)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set(env "QTWEBENGINE_DISABLE_SANDBOX=1" "LMR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "LMR_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_WIDGETS AND NOT T_XVFB)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# lmr_add_e2e_test(NAME <name> [PROGRAM] [TIMEOUT <s>] [LIBS <targets...>])
#
# An end-to-end test: <name>.cpp on the real engine, the simulated platform and a local RTMP server,
# on its own X server, with the shared fixture of tests/support (default time-out 600 s).
#   default: the program's windows in-process (LMRE2EFixture, lmre2efixture.h).
#   PROGRAM: drives the real executable, with only the servers (LMRBroadcastServers).
function(lmr_add_e2e_test)
  cmake_parse_arguments(E "PROGRAM" "NAME;TIMEOUT" "LIBS" ${ARGN})
  if(NOT E_TIMEOUT)
    set(E_TIMEOUT 600)
  endif()
  if(E_PROGRAM)
    set(fixture lmrbroadcastservers lmrenginetestsupport lmr Qt5::Gui)
  else()
    set(fixture lmre2efixture lmr)
  endif()
  lmr_add_test(NAME ${E_NAME} SOURCES ${E_NAME}.cpp LIBS ${fixture} ${E_LIBS}
               XVFB TIMEOUT ${E_TIMEOUT} LABELS e2e)
  if(E_PROGRAM)
    add_dependencies(${E_NAME} LumoraAssistant)
  endif()
endfunction()
