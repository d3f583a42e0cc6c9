# project(VERSION) is the one place that names the program's version. What CMake configures
# (the version header, the metainfo, the manual page, the package) takes it from there, and the
# scripts read it from there through scripts/lib/common.sh; what still spells the caption out (the
# printed reports' expected lines, the documentation) must name the same version, or configuring
# fails.

# The scripts' reading of project(VERSION) gives this very version.
execute_process(COMMAND bash -c "source scripts/lib/common.sh && echo \"$LOANCALC_VERSION\""
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE scripts_version OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULTS_VARIABLE scripts_result)
if(NOT scripts_result EQUAL 0 OR NOT scripts_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "scripts/lib/common.sh reads version \"${scripts_version}\" from "
                      "CMakeLists.txt, not ${PROJECT_VERSION}")
endif()

# Every caption written out in the sources and documents names this version.
file(GLOB_RECURSE spelled_out LIST_DIRECTORIES false
     ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/data/*
     ${PROJECT_SOURCE_DIR}/scripts/* ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
     ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
     ${PROJECT_SOURCE_DIR}/tests/*.sh)
set(caption_regex "Loan Calculator +[Vv] ?[0-9]+(\\.[0-9]+)+")
foreach(file IN LISTS spelled_out)
  if(file MATCHES "\\.(png|svg)$")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "${caption_regex}")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "${caption_regex}" captions "${line}")
    foreach(caption IN LISTS captions)
      string(REGEX REPLACE "^.*[Vv] ?" "" named "${caption}")
      if(NOT named VERSION_EQUAL PROJECT_VERSION)
        file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${where} names version ${named} (\"${caption}\"); the program is "
                            "version ${PROJECT_VERSION} (project(VERSION) in CMakeLists.txt)")
      endif()
    endforeach()
  endforeach()
endforeach()
