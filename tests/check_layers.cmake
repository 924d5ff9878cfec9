# The configurator's layers include one way: platform <- forms <- config <- commit, screens <-
# flow, where config needs only platform. Run as: cmake -DSOURCE_DIR=... -P check_layers.cmake
set(rules
    "configurator/forms:configurator/(config|commit|screens|flow)/"
    "configurator/config:configurator/(forms|commit|screens|flow)/"
    "configurator/commit:configurator/(screens|flow)/"
    "configurator/screens:configurator/(commit|flow)/|platform/terminal"
    "configurator:installer/"
    "installer:configurator/"
    "platform:configurator/|installer/")
set(broken "")
foreach(rule ${rules})
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      if(line MATCHES "^#include \"(${forbidden})")
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND broken "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "Includes that reach across the layers:\n${broken}")
endif()
message(STATUS "Every include keeps to the layers")
