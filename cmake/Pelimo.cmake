# Build helpers shared by every folder.
#
# Each capability folder is its own static library, so that a module builds and tests with only
# what it depends on.

# pelimo_module(<name> SOURCES ... [LINK ...])
#   Declares the static library pelimo-<name>. Headers are included from the repository root,
#   e.g. #include "core/model/InboxItem.h".
function(pelimo_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(pelimo-${name} STATIC ${ARG_SOURCES})
  target_include_directories(pelimo-${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(pelimo-${name} PUBLIC ${ARG_LINK})
endfunction()

# pelimo_test(<name> LABEL <core|platform|app|e2e> SOURCES ... [LINK ...] [ENV ...] [BUS] [WRAPPER ...])
#   A GoogleTest program registered with ctest under its label. Every test runs isolated (its own
#   HOME and XDG folders, no display, no keyring, no session bus: tests/support/run-isolated.sh);
#   BUS gives it a private session bus whose services only the test provides. WRAPPER runs it
#   through another program inside that (a keyring starter, xvfb-run).
function(pelimo_test name)
  cmake_parse_arguments(ARG "BUS" "LABEL;TIMEOUT" "SOURCES;LINK;ENV;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set(isolation ${PROJECT_SOURCE_DIR}/tests/support/run-isolated.sh)
  if(ARG_BUS)
    list(APPEND isolation --bus)
  endif()
  add_test(NAME ${name} COMMAND ${isolation} ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
  set(env "PELIMO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" ${ARG_ENV})
  if(ARG_LABEL STREQUAL "app" OR ARG_LABEL STREQUAL "e2e")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# pelimo_bench(<name> SOURCES ... [LINK ...])
function(pelimo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
endfunction()

# pelimo_app_module(<name> SOURCES ... [LINK ...])
#   Declares the static library pelimo-app-<name> for one folder of app/, with moc and rcc, Qt
#   Widgets and QCoro. Its links are declared here, so a folder reaches only what it names.
#   A folder of headers only is an interface library.
function(pelimo_app_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|qrc)$")
  if(compiled)
    add_library(pelimo-app-${name} STATIC ${ARG_SOURCES})
    set_target_properties(pelimo-app-${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    set(scope PUBLIC)
  else()
    add_library(pelimo-app-${name} INTERFACE ${ARG_SOURCES})
    set(scope INTERFACE)
  endif()
  target_include_directories(pelimo-app-${name} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(pelimo-app-${name} ${scope} ${ARG_LINK} Qt6::Widgets QCoro6::Core)
endfunction()

# pelimo_app_feature(<module name> FACTORY <function>)
#   Registers the feature module made by `std::unique_ptr<pelimo::FeatureModule> <function>()`,
#   defined in pelimo-app-<module name>. The application's assembly calls every registered factory,
#   in the order of the app folders.
function(pelimo_app_feature name)
  cmake_parse_arguments(ARG "" "FACTORY" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PELIMO_APP_FEATURES "pelimo-app-${name}|${ARG_FACTORY}")
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, except those
# named after EXCEPT.
macro(pelimo_add_subfolders)
  cmake_parse_arguments(_pelimo_sub "" "" "EXCEPT" ${ARGN})
  file(GLOB _pelimo_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _pelimo_children)
  foreach(_child IN LISTS _pelimo_children)
    if(_child IN_LIST _pelimo_sub_EXCEPT)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
