# reports_test_cups: the private CUPS scheduler's helpers, the PDF reader and the tool runner,
# shared by the printing tests, the window's printing tests and the printing benchmark.
if(NOT TARGET reports_test_cups)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  add_library(reports_test_cups STATIC ${CMAKE_CURRENT_LIST_DIR}/pdf_lines.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/private_cups.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/run_tool.cpp)
  target_include_directories(reports_test_cups PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(reports_test_cups
                             PRIVATE LOANCALC_SCRIPTS_DIR="${PROJECT_SOURCE_DIR}/scripts")
  target_link_libraries(reports_test_cups PUBLIC Qt6::Core PRIVATE loancalc_warnings)
endif()
