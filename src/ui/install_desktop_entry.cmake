# Installs the desktop entry with Exec naming the installed program by its absolute path, so that
# the menu entry starts it whether or not the prefix's bin folder is on the PATH of the session.
# Runs at install time, when CMAKE_INSTALL_PREFIX holds the prefix given to cmake --install.
# Expects LOANCALC_DESKTOP_SOURCE, LOANCALC_DESKTOP_STAGING, LOANCALC_BINDIR and
# LOANCALC_APPLICATIONS_DIR.

if(IS_ABSOLUTE "${LOANCALC_BINDIR}")
  set(program "${LOANCALC_BINDIR}/loancalc")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${LOANCALC_BINDIR}/loancalc")
endif()
if(NOT IS_ABSOLUTE "${LOANCALC_APPLICATIONS_DIR}")
  set(LOANCALC_APPLICATIONS_DIR "${CMAKE_INSTALL_PREFIX}/${LOANCALC_APPLICATIONS_DIR}")
endif()

# The Exec key's quoting: a path with a reserved character goes in double quotes, with ", `, $
# and \ escaped by a backslash inside them; "%" is doubled; the value's own escaping then doubles
# every backslash.
set(command "${program}")
string(REPLACE "%" "%%" command "${command}")
if(command MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "\"" "\\\"" command "${command}")
  string(REPLACE "`" "\\`" command "${command}")
  string(REPLACE "$" "\\$" command "${command}")
  set(command "\"${command}\"")
endif()
string(REPLACE "\\" "\\\\" command "${command}")

file(READ "${LOANCALC_DESKTOP_SOURCE}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${command}" entry "${entry}")
get_filename_component(name "${LOANCALC_DESKTOP_SOURCE}" NAME)
file(WRITE "${LOANCALC_DESKTOP_STAGING}/${name}" "${entry}")
file(INSTALL DESTINATION "${LOANCALC_APPLICATIONS_DIR}" TYPE FILE
     FILES "${LOANCALC_DESKTOP_STAGING}/${name}")
