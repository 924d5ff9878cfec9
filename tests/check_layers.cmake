# Each folder of sources has one rule naming what its files may include; anything else is a reach
# across the layers, and a folder without a rule fails the check until it gets one.
#
# The configurator's layers: platform <- forms, config <- items, commit <- screens, scripting <-
# flow, where config needs only the DOS files and no layer below flow knows the real terminal or
# the in-memory PC. The two programs share only platform. The platform's rooms: posix at the
# bottom, dos on it, pc on dos, terminal and testing on pc, cli on posix. The real terminal is
# chosen in the two main.cpp files only.
#
# A rule has two lists:
#   MAY     the project's headers: a folder (any header directly in it), "folder/**" (any header
#           under it) or one file;
#   SYSTEM  the system headers (angle brackets) beyond the standard C++ library, by name, or "*".
# Every layer may use the standard C++ library (names without a dot or a slash) except the parts
# that reach the host, which a layer names in SYSTEM where it needs them.
# A rule for "folder/**" holds for the folder and every folder under it. A rule for one file adds
# to its folder's rule.
#
# Run as: cmake -DSOURCE_DIR=... [-DBINARY_DIR=...] -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)

set(host_std filesystem fstream cstdio iostream csignal clocale chrono thread)

set(folders "")
macro(layer folder)
  cmake_parse_arguments(arg "" "" "MAY;SYSTEM" ${ARGN})
  list(APPEND folders ${folder})
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(may_${key} ${arg_MAY})
  set(system_${key} ${arg_SYSTEM})
endmacro()

# ---- The platform, a rule per room ----
# The host's descriptors and signals, for the rooms above.
layer(platform/posix MAY platform/posix SYSTEM signal.h sys/types.h unistd.h)
# pwd.h: the name of the user a configuration's history says replaced each version; sys/inotify.h
# and sys/vfs.h: the kernel's notices that keep a folder's listing true, and where to trust them.
layer(platform/dos MAY platform/dos platform/posix
      SYSTEM cstdio filesystem fcntl.h unistd.h dirent.h sys/file.h sys/stat.h sys/statvfs.h
             sys/syscall.h linux/openat2.h pwd.h sys/inotify.h sys/vfs.h)
layer(platform/pc MAY platform/pc platform/dos)
# The terminal device is opened, read and written with fcntl.h and unistd.h; no file of the drives.
# Curses is reached through its table only, which alone opens the library.
layer(platform/terminal
      MAY platform/terminal platform/pc platform/posix platform/cli/control_escape.h
      SYSTEM termios.h fcntl.h unistd.h langinfo.h poll.h sys/ioctl.h clocale csignal cstdio chrono)
layer(platform/terminal/curses_library.h SYSTEM curses.h term.h)
layer(platform/terminal/curses_library.cpp SYSTEM dlfcn.h)
layer(platform/testing MAY platform/testing platform/pc)
# The password question reads /dev/tty without echo; the line output writes the standard streams,
# and standard output is checked through the C library's stream that it may be written through.
layer(platform/cli
      MAY platform/cli platform/posix build_settings.h
      SYSTEM CLI/CLI.hpp termios.h fcntl.h unistd.h sys/prctl.h sys/resource.h csignal cstdio)

# ---- The configurator ----
layer(configurator/forms MAY configurator/forms platform/pc build_settings.h)
layer(configurator/config MAY configurator/config platform/dos build_settings.h)
layer(configurator/items MAY configurator/items configurator/forms configurator/config)
layer(configurator/commit MAY configurator/commit configurator/forms configurator/config platform/dos
                              platform/pc)
layer(configurator/screens MAY configurator/screens configurator/items configurator/forms
                               configurator/config platform/pc)
layer(configurator/scripting
      MAY configurator/scripting configurator/commit configurator/items configurator/forms
          configurator/config platform/dos platform/cli/control_escape.h
      SYSTEM CLI/CLI.hpp nlohmann/json.hpp fstream)
layer(configurator/flow
      MAY configurator/flow configurator/commit configurator/screens configurator/items
          configurator/forms configurator/config platform/pc platform/dos
          platform/cli/command_line.h
      SYSTEM cstdio filesystem iostream)
layer(configurator/flow/main.cpp
      MAY configurator/scripting/command_line.h platform/cli/password_prompt.h
          platform/cli/core_dump.h platform/cli/control_escape.h platform/cli/line_output.h
          platform/cli/standard_output.h
          platform/terminal/terminal_pc.h)

# ---- The installer ----
layer(installer
      MAY installer platform/pc platform/dos platform/cli/command_line.h
          platform/cli/control_escape.h build_settings.h
      SYSTEM CLI/CLI.hpp cstdio filesystem iostream)
layer(installer/main.cpp MAY platform/cli/line_output.h platform/cli/standard_output.h
      platform/terminal/terminal_pc.h)

# ---- Tests, benchmarks and fuzz targets: any of the project (the benchmarks the tests' helpers
# too), any system header ----
set(everything platform/** configurator/** installer/** build_settings.h)
layer(tests/** MAY ${everything} tests/** SYSTEM *)
layer(bench MAY ${everything} bench tests/** SYSTEM *)
layer(fuzz MAY ${everything} SYSTEM *)

# ---- The check ----
set(h "[A-Za-z0-9_]+\\.h")
# The list as one regular expression; project headers name folders, system headers only files.
function(alternatives out kind list)
  set(result "")
  foreach(item ${list})
    string(REPLACE "." "\\." pattern "${item}")
    string(REPLACE "+" "\\+" pattern "${pattern}")
    if(item STREQUAL "*")
      set(pattern ".*")
    elseif(kind STREQUAL "system")
    elseif(item MATCHES "/\\*\\*$")
      string(REGEX REPLACE "/\\*\\*$" "" pattern "${pattern}")
      set(pattern "${pattern}/([A-Za-z0-9_]+/)*${h}")
    elseif(NOT item MATCHES "\\.(h|hpp)$")
      set(pattern "${pattern}/${h}")
    endif()
    list(APPEND result "${pattern}")
  endforeach()
  list(JOIN result "|" joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# The sources to look at: everywhere but in hidden folders and build trees.
set(extensions cpp h hpp cc cxx c hh)
set(sources "")
foreach(ext ${extensions})
  file(GLOB found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.${ext})
  list(APPEND sources ${found})
endforeach()
file(GLOB tops RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(top ${tops})
  set(top_dir ${SOURCE_DIR}/${top})
  if(top MATCHES "^\\." OR NOT IS_DIRECTORY ${top_dir} OR EXISTS ${top_dir}/CMakeCache.txt
     OR "${top_dir}" STREQUAL "${BINARY_DIR}")
    continue()
  endif()
  foreach(ext ${extensions})
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${top_dir}/*.${ext})
    list(APPEND sources ${found})
  endforeach()
endforeach()
list(SORT sources)

list(JOIN host_std "|" host_pattern)
set(broken "")
set(used_rules "")
foreach(source ${sources})
  get_filename_component(folder "${source}" DIRECTORY)
  # The folder's own rule, else the nearest "folder/**" rule above it.
  set(rule "")
  if("${folder}" IN_LIST folders)
    set(rule "${folder}")
  else()
    set(above "${folder}")
    while(above)
      if("${above}/**" IN_LIST folders)
        set(rule "${above}/**")
        break()
      endif()
      get_filename_component(above "${above}" DIRECTORY)
    endwhile()
  endif()
  if(NOT rule)
    if(NOT folder)
      set(folder ".")
    endif()
    string(APPEND broken "  ${source}: its folder ${folder}/ has no rule in this check\n")
    continue()
  endif()
  list(APPEND used_rules "${rule}")
  string(MAKE_C_IDENTIFIER "${rule}" key)
  set(may ${may_${key}})
  set(system ${system_${key}})
  if("${source}" IN_LIST folders)
    list(APPEND used_rules "${source}")
    string(MAKE_C_IDENTIFIER "${source}" key)
    list(APPEND may ${may_${key}})
    list(APPEND system ${system_${key}})
  endif()
  alternatives(may_pattern project "${may}")
  alternatives(system_pattern system "${system}")

  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      if(NOT CMAKE_MATCH_1 MATCHES "^(${may_pattern})$")
        string(APPEND broken "  ${source}: ${line}\n")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "^[a-z_]+$" AND NOT name MATCHES "^(${host_pattern})$")
        continue()  # the standard C++ library
      endif()
      if(NOT system_pattern OR NOT name MATCHES "^(${system_pattern})$")
        string(APPEND broken "  ${source}: ${line}\n")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include")  # not the rest of a line cut at a ";"
      string(APPEND broken "  ${source}: ${line} (an include this check cannot read)\n")
    endif()
  endforeach()
endforeach()

# A rule for a folder or file that holds no source any more is out of date.
foreach(rule ${folders})
  if(NOT "${rule}" IN_LIST used_rules)
    string(APPEND broken "  the rule for ${rule} names nothing that holds sources\n")
  endif()
endforeach()

if(broken)
  message(FATAL_ERROR "Includes outside what their layer may include "
                      "(the rules are in tests/check_layers.cmake):\n${broken}")
endif()
message(STATUS "Every include keeps to what its layer may include")
