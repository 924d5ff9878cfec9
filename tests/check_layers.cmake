# Each layer names what it may include; anything else in a quoted #include is a reach across the
# layers. The configurator's layers: platform <- forms, config <- items, commit <- screens,
# scripting <- flow, where config needs only the DOS files and no layer below flow knows the real
# terminal or the in-memory PC. The two programs share only platform.
# Run as: cmake -DSOURCE_DIR=... -P check_layers.cmake
set(h "[a-z0-9_]+\\.h")
set(pc "platform/pc/${h}")
set(posix "platform/posix/${h}")
set(dos "platform/dos/${h}|${posix}")
set(rules
    "platform/posix:${posix}"
    "platform/dos:${dos}"
    "platform/pc:${pc}|${dos}"
    "platform/terminal:platform/terminal/${h}|${pc}|${posix}|platform/cli/control_escape\\.h"
    "platform/testing:platform/testing/${h}|${pc}"
    "platform/cli:platform/cli/${h}|${posix}|build_settings\\.h"
    "configurator/forms:configurator/forms/${h}|${pc}|build_settings\\.h"
    "configurator/config:configurator/config/${h}|${dos}|build_settings\\.h"
    "configurator/items:configurator/(items|forms|config)/${h}"
    "configurator/commit:configurator/(commit|forms|config)/${h}|${dos}|${pc}"
    "configurator/screens:configurator/(screens|items|forms|config)/${h}|${pc}"
    "configurator/scripting:configurator/(scripting|commit|items|forms|config)/${h}|${dos}|platform/cli/control_escape\\.h"
    "configurator/flow:configurator/(flow|commit|screens|items|forms|config)/${h}|configurator/scripting/command_line\\.h|${pc}|${dos}|platform/cli/(command_line|control_escape|password_prompt|core_dump)\\.h|platform/terminal/terminal_pc\\.h"
    "installer:installer/${h}|${pc}|${dos}|platform/cli/(command_line|control_escape)\\.h|platform/terminal/terminal_pc\\.h|build_settings\\.h")
set(broken "")
foreach(rule ${rules})
  string(FIND "${rule}" ":" colon)
  string(SUBSTRING "${rule}" 0 ${colon} folder)
  math(EXPR start "${colon} + 1")
  string(SUBSTRING "${rule}" ${start} -1 allowed)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
      if(NOT included MATCHES "^(${allowed})$")
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND broken "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "Includes outside what their layer may include:\n${broken}")
endif()
message(STATUS "Every include keeps to what its layer may include")
