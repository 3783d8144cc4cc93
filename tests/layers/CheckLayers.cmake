# SPDX-License-Identifier: MIT
# Which way the includes of the sources point. Run as
#   cmake -DSOURCE_DIR=<src> [-DEXPECTED=<file>] -P CheckLayers.cmake
# Every "core/<folder>/..." include of a file in core/<folder> names its own folder or one
# below it in QUO_CORE_LAYERS; core includes neither gui/ nor cli/; gui/ does not include cli/,
# nor cli/ gui/. A folder of core that is not in the list is reported too: a new one is placed
# in the order first. Without EXPECTED, any violation fails the run; with EXPECTED, the run
# passes when the violations found are exactly the lines of that file (so the check itself is
# shown to catch them).

# Lowest first: a folder may include the folders before it in this list, never one after it.
set(QUO_CORE_LAYERS parallel model settings filters listviews stats reminders history document app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: give -DSOURCE_DIR=<the src folder>")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h.in)
list(SORT sources)

set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^([a-z]+)/" _ "${source}")
  set(library "${CMAKE_MATCH_1}")
  set(folder "")
  set(rank -1)
  if(library STREQUAL "core")
    string(REGEX MATCH "^core/([^/]+)/" _ "${source}")
    set(folder "${CMAKE_MATCH_1}")
    if(folder STREQUAL "")
      continue()
    endif()
    list(FIND QUO_CORE_LAYERS "${folder}" rank)
    if(rank LESS 0)
      list(APPEND violations "${source}: core/${folder} has no place in the layer order")
      continue()
    endif()
  elseif(NOT library STREQUAL "gui" AND NOT library STREQUAL "cli")
    continue()
  endif()

  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(included "${CMAKE_MATCH_1}")
    if(library STREQUAL "core")
      if(included MATCHES "^(gui|cli)/")
        list(APPEND violations "${source} includes ${included}: core includes neither gui nor cli")
      elseif(included MATCHES "^core/([^/]+)/")
        list(FIND QUO_CORE_LAYERS "${CMAKE_MATCH_1}" target)
        if(target GREATER rank)
          list(APPEND violations
               "${source} includes ${included}: core/${folder} is below core/${CMAKE_MATCH_1}")
        endif()
      endif()
    elseif(library STREQUAL "gui" AND included MATCHES "^cli/")
      list(APPEND violations "${source} includes ${included}: gui does not include cli")
    elseif(library STREQUAL "cli" AND included MATCHES "^gui/")
      list(APPEND violations "${source} includes ${included}: cli does not include gui")
    endif()
  endforeach()
endforeach()

if(EXPECTED)
  file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
  list(SORT expected)
  set(found ${violations})
  list(SORT found)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " foundText "${found}")
    string(REPLACE ";" "\n  " expectedText "${expected}")
    message(FATAL_ERROR "layer check: expected the violations\n  ${expectedText}\nbut found\n  ${foundText}")
  endif()
  list(LENGTH found count)
  message(STATUS "layer check: the ${count} planted violations are all found, and nothing else")
  return()
endif()

if(violations)
  string(REPLACE ";" "\n  " text "${violations}")
  message(FATAL_ERROR "include layers broken (order, lowest first: ${QUO_CORE_LAYERS}; "
                      "gui and cli on core only):\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layer check: ${count} sources, every include points down")
