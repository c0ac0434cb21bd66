# Test helpers shared by every test folder.
#
# Tests never touch the user's real folders: each gets its own HOME and XDG
# locations under the build tree, a fixed time zone unless it sets one, and
# the offscreen platform unless it runs under Xvfb. Window tests save the
# pictures of the states they set up into COUNTPROOF_SHOT_DIR.

set(COUNTPROOF_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)

function(countproof_test_env out name)
  set(home ${COUNTPROOF_TEST_HOME}/${name})
  file(MAKE_DIRECTORY ${home})
  set(${out}
    "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/.config"
    "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CACHE_HOME=${home}/.cache"
    "XDG_RUNTIME_DIR=${home}/.runtime"
    "TMPDIR=${home}/tmp"
    "QML_DISABLE_DISK_CACHE=true"
    "COUNTPROOF_SAMPLEGEN=${CMAKE_BINARY_DIR}/bin/countproof-samplegen"
    "COUNTPROOF_SHOT_DIR=${CMAKE_BINARY_DIR}/shots"
    PARENT_SCOPE)
  file(MAKE_DIRECTORY ${home}/tmp ${home}/.runtime ${CMAKE_BINARY_DIR}/shots)
  file(CHMOD ${home}/.runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# countproof_add_test(NAME name COMMAND cmd... [XVFB] [TZ zone] [ENV k=v...])
function(countproof_add_test)
  cmake_parse_arguments(T "XVFB" "NAME;TZ" "COMMAND;ENV" ${ARGN})
  countproof_test_env(env ${T_NAME})
  if(NOT T_TZ)
    set(T_TZ "UTC")
  endif()
  list(APPEND env "TZ=${T_TZ}" ${T_ENV})
  if(T_XVFB)
    add_test(NAME ${T_NAME}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-test.sh ${T_COMMAND})
  else()
    # No OpenGL offscreen: Qt Quick renders in software there.
    list(APPEND env "QT_QPA_PLATFORM=offscreen" "QT_QUICK_BACKEND=software")
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# A Qt Test executable from one source file, linked with the native services.
# countproof_add_qtest(tst_name SOURCES ... [LIBS ...] [XVFB] [TZ zone])
function(countproof_add_qtest name)
  cmake_parse_arguments(T "XVFB" "TZ" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  set(xvfb)
  if(T_XVFB)
    set(xvfb XVFB)
  endif()
  countproof_add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> ${xvfb}
                      TZ "${T_TZ}" ENV ${T_ENV})
endfunction()

# QML tests: every tst_*.qml under DIR, run by the program's own QML test
# runner with the program's resources, import paths and native types.
# countproof_add_qml_test(NAME name DIR dir [XVFB] [TZ zone])
function(countproof_add_qml_test)
  cmake_parse_arguments(T "XVFB" "NAME;DIR;TZ" "ENV" ${ARGN})
  set(xvfb)
  if(T_XVFB)
    set(xvfb XVFB)
  endif()
  countproof_add_test(NAME ${T_NAME}
                      COMMAND $<TARGET_FILE:countproof-qmltest> -input ${T_DIR}
                      ${xvfb} TZ "${T_TZ}" ENV ${T_ENV})
endfunction()
