# One static library per folder, tests beside the code.
#
#   plox_library(<name> [DEPS <libs>...] [QT_DEPS <libs>...] [SYSTEM_LIBS <libs>...])
#
# The folder's *.cpp files make the library <name>. Files whose names start with
# "frm", "dlg" or "qt" are forms and Qt glue: they make <name>_qt, which links Qt Widgets and
# <name>, so that the logic library builds and tests without Qt; they compile with QT_NO_KEYWORDS. *_test.cpp files become the
# test programs <name>_tests and <name>_qt_tests (the latter run with the offscreen platform).
set(PLOX_QT_TEST_MAIN ${CMAKE_CURRENT_LIST_DIR}/plox_qt_test_main.cpp)

function(plox_is_qt_file out file)
  get_filename_component(base ${file} NAME)
  if(base MATCHES "^(frm|dlg|qt)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(plox_library name)
  cmake_parse_arguments(PL "" "" "DEPS;QT_DEPS;SYSTEM_LIBS;TEST_DEPS" ${ARGN})
  file(GLOB all_cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(logic_src "")
  set(qt_src "")
  set(logic_tests "")
  set(qt_tests "")
  foreach(f ${all_cpp})
    plox_is_qt_file(isqt ${f})
    if(f MATCHES "_test\\.cpp$")
      if(isqt)
        list(APPEND qt_tests ${f})
      else()
        list(APPEND logic_tests ${f})
      endif()
    elseif(f MATCHES "_fuzz\\.cpp$" OR f MATCHES "_main\\.cpp$")
      # fuzz targets and program entry points are built elsewhere
    elseif(isqt)
      list(APPEND qt_src ${f})
    else()
      list(APPEND logic_src ${f})
    endif()
  endforeach()
  file(GLOB qt_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/frm*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/dlg*.h ${CMAKE_CURRENT_SOURCE_DIR}/qt*.h)

  if(logic_src)
    add_library(${name} STATIC ${logic_src})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${PL_DEPS} ${PL_SYSTEM_LIBS})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${PL_DEPS} ${PL_SYSTEM_LIBS})
  endif()

  if(qt_src)
    add_library(${name}_qt STATIC ${qt_src} ${qt_headers})
    set_target_properties(${name}_qt PROPERTIES AUTOMOC ON)
    # Engine headers may use any name (a member called `slots`, say): the forms spell Qt's
    # keywords as Q_SLOTS, Q_SIGNALS and Q_EMIT.
    target_compile_definitions(${name}_qt PUBLIC QT_NO_KEYWORDS)
    target_include_directories(${name}_qt PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_qt PUBLIC ${name} ${PL_QT_DEPS} Qt6::Widgets Qt6::PrintSupport)
  endif()

  if(logic_tests)
    add_executable(${name}_tests ${logic_tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${PL_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      PLOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PLOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${name}" ENVIRONMENT "PLOX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
  if(qt_tests)
    add_executable(${name}_qt_tests ${qt_tests} ${PLOX_QT_TEST_MAIN})
    set_target_properties(${name}_qt_tests PROPERTIES AUTOMOC ON)
    target_link_libraries(${name}_qt_tests PRIVATE ${name}_qt ${PL_TEST_DEPS} Qt6::Test GTest::gtest GTest::gmock)
    target_compile_definitions(${name}_qt_tests PRIVATE
      PLOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PLOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name}_qt_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${name};qt" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLOX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
