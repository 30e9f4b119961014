# Fails when a file includes a header its layer may not use (see
# IncludeLayers.cmake for the rules).
#   cmake -DRULES=<build>/include_layers.cmake -P cmake/check_includes.cmake
#
# The rules file sets:
#   SOURCE_ROOT                  the tree, for the names in the report
#   INCLUDE_ROOTS                where a spelling is looked up, in order
#   LAYERS                       the layers' names
#   DIR_<layer>, TESTS_<layer>   its folder and its tests' folder
#   GRANTS_<layer>               folders its files may include beside its own
#   TEST_GRANTS_<layer>          folders its tests may include beside those
#   FOLDERS_<layer>              its folders with rules, "." its top folder
#   FOLDER_DEPS_<layer>_<folder> the other folders of the layer that one may
#                                include
# An include names the file it reaches: relative to the including file
# first (quoted spellings only, as the compiler looks), then under each
# include root. A spelling that reaches no file of the tree is a system or
# third-party header and is left alone.
cmake_minimum_required(VERSION 3.25)
include("${RULES}")

# Whether `path` lies inside `folder`.
function(inside path folder out)
  string(FIND "${path}/" "${folder}/" at)
  if(at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The layer whose folder (or tests' folder) holds `path`, or empty; the
# innermost one when folders nest (the desktop's tests hold the window's).
function(layer_of path out)
  set(found "")
  set(longest 0)
  foreach(layer IN LISTS LAYERS)
    foreach(folder "${DIR_${layer}}" "${TESTS_${layer}}")
      inside("${path}" "${folder}" in_folder)
      string(LENGTH "${folder}" length)
      if(in_folder AND length GREATER longest)
        set(found "${layer}")
        set(longest ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The folder of `path` inside its layer's folder: the first name below it,
# or "." for a file at the top.
function(folder_of layer path out)
  file(RELATIVE_PATH relative "${DIR_${layer}}" "${path}")
  if(relative MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "." PARENT_SCOPE)
  endif()
endfunction()

# The file of the tree that `spelling` reaches from `from`, or empty.
function(resolve spelling quoted from out)
  set(found "")
  set(bases "")
  if(quoted)
    get_filename_component(here "${from}" DIRECTORY)
    list(APPEND bases "${here}")
  endif()
  list(APPEND bases ${INCLUDE_ROOTS})
  foreach(base IN LISTS bases)
    get_filename_component(candidate "${spelling}" ABSOLUTE BASE_DIR "${base}")
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(found "${candidate}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether `target` (a file of the tree) is open to `file` of `layer`.
function(permitted layer file target out)
  set(${out} TRUE PARENT_SCOPE)
  # A layer's own/ folder is its alone (and its tests'): the door to what
  # it keeps from the layers above, whatever they may use of it otherwise.
  layer_of("${target}" target_layer)
  if(target_layer AND NOT target_layer STREQUAL layer)
    inside("${target}" "${DIR_${target_layer}}/own" owned)
    if(owned)
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  endif()
  inside("${file}" "${TESTS_${layer}}" is_test)
  set(grants "${DIR_${layer}}" ${GRANTS_${layer}})
  if(is_test)
    list(APPEND grants "${TESTS_${layer}}" ${TEST_GRANTS_${layer}})
  endif()
  inside("${target}" "${DIR_${layer}}" own)
  if(own AND NOT is_test AND DEFINED FOLDERS_${layer})
    folder_of(${layer} "${file}" from_folder)
    folder_of(${layer} "${target}" to_folder)
    if(NOT from_folder STREQUAL to_folder AND
       NOT to_folder IN_LIST "FOLDER_DEPS_${layer}_${from_folder}")
      set(${out} FALSE PARENT_SCOPE)
    endif()
    return()
  endif()
  foreach(grant IN LISTS grants)
    inside("${target}" "${grant}" granted)
    if(granted)
      return()
    endif()
  endforeach()
  # Only the layers' headers are ruled: a file of no layer (a generated
  # one, say) is open to all.
  layer_of("${target}" target_layer)
  if(target_layer)
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(violations "")
set(unruled "")
foreach(layer IN LISTS LAYERS)
  set(files "")
  foreach(folder "${DIR_${layer}}" "${TESTS_${layer}}")
    file(GLOB_RECURSE found "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file IN LISTS files)
    layer_of("${file}" file_layer)
    if(NOT file_layer STREQUAL layer)
      continue()  # a nested layer's, checked under its own rules
    endif()
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
    inside("${file}" "${TESTS_${layer}}" is_test)
    if(DEFINED FOLDERS_${layer} AND NOT is_test)
      folder_of(${layer} "${file}" folder)
      if(NOT folder IN_LIST FOLDERS_${layer})
        string(APPEND unruled "  ${shown} (folder \"${folder}\" of ${layer})\n")
      endif()
    endif()
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[^\"<]*\"([^\"]*)\"")
        set(quoted TRUE)
      elseif(line MATCHES "^[^\"<]*<([^>]*)>")
        set(quoted FALSE)
      else()
        continue()
      endif()
      set(spelling "${CMAKE_MATCH_1}")
      if(spelling MATCHES "(^|/)\\.\\.?/")
        string(APPEND violations "  ${shown} includes \"${spelling}\": spell it from the include root\n")
        continue()
      endif()
      resolve("${spelling}" ${quoted} "${file}" target)
      if(NOT target)
        continue()
      endif()
      permitted(${layer} "${file}" "${target}" ok)
      if(NOT ok)
        file(RELATIVE_PATH reached "${SOURCE_ROOT}" "${target}")
        string(APPEND violations "  ${shown} includes \"${spelling}\" (${reached})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

set(report "")
if(violations)
  string(APPEND report "Includes that break the layers (add the layer to DEPS, TEST_DEPS for "
    "tests, or the folder to the folder's rule; or drop the include):\n${violations}")
endif()
if(unruled)
  string(APPEND report "Files in folders that have no rule (vantorium_folder_rules):\n${unruled}")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "include layers: every include is of a declared dependency")
