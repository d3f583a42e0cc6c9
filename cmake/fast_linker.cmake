# Links with mold, else lld, when the compiler can use it: GNU ld reads the debug information of
# every object on one core, and the sanitized test programs carry tens of megabytes of it. A
# linker named with CMAKE_LINKER_TYPE on the command line is left as given.
include(CheckLinkerFlag)
if(NOT DEFINED CMAKE_LINKER_TYPE)
  foreach(linker IN ITEMS mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} LOANCALC_LINKS_WITH_${linker})
    if(LOANCALC_LINKS_WITH_${linker})
      # CMake 3.29 names the linker itself; before it, the flag is passed to every link.
      if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
        string(TOUPPER ${linker} CMAKE_LINKER_TYPE)
      else()
        add_link_options(-fuse-ld=${linker})
      endif()
      break()
    endif()
  endforeach()
endif()
