# quelvara_layer(<name> DEPENDS <targets...>)
# One library per layer: every .cpp under the layer's folder (sub-folders included) is compiled
# into quelvara_<name>; headers are included as "<layer>/<file>.h" from src/.
# DEPENDS names every library the layer itself uses: each layer whose headers it includes (all of
# them, not only the nearest: nothing is reached through another layer) and the outside libraries
# (Qt modules, system libraries) of its own code. check_layers.py, the test `layering`, refuses an
# include of a layer not named here, and a layer named here but never included.
function(quelvara_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(quelvara_${name} ${all})
    target_include_directories(quelvara_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(quelvara_${name} PUBLIC ${L_DEPENDS})
    install(TARGETS quelvara_${name} LIBRARY DESTINATION ${QUELVARA_INSTALL_LIBDIR})
  else()
    # A layer whose windows are still to come: a target already, so others can depend on it.
    add_library(quelvara_${name} INTERFACE)
    target_include_directories(quelvara_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(quelvara_${name} INTERFACE ${L_DEPENDS})
  endif()
endfunction()

# quelvara_layer_table(<file> <layers...>)
# Writes which layers each layer's library links, read from the targets themselves: one line per
# layer, "<layer>: <layer> <layer> ...". check_layers.py holds the includes to this table, so the
# picture is written once, in the layers' CMakeLists.txt.
function(quelvara_layer_table file)
  set(table "")
  foreach(layer ${ARGN})
    get_target_property(links quelvara_${layer} INTERFACE_LINK_LIBRARIES)
    set(used "")
    foreach(link ${links})
      if(link MATCHES "^quelvara_(.+)$")
        list(APPEND used ${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(JOIN used " " used)
    string(APPEND table "${layer}: ${used}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${table}")
endfunction()

# quelvara_test(<name> SOURCES <files...> LIBS <targets...> [ENV VAR=value...] [DATABASE])
# A QtTest executable registered with CTest. DATABASE marks tests that need the test server
# (they link the test support library and get the label "database"). ENV adds to (or overrides)
# the environment every test gets: offscreen windows, a C.UTF-8 locale, the source and bin folders.
function(quelvara_test name)
  cmake_parse_arguments(T "DATABASE" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QUELVARA_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUELVARA_BINARY_DIR=${CMAKE_BINARY_DIR}/bin")
  list(APPEND env ${T_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_DATABASE)
    target_link_libraries(${name} PRIVATE quelvara_testsupport)
    set_tests_properties(${name} PROPERTIES LABELS database)
  endif()
endfunction()
