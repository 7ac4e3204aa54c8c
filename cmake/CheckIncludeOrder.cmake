# Fails when a source file includes a header of a layer above its own, when the engine names a class of
# the controls, or when a dialog casts a window to the game window. Layers, top to bottom:
#   app -> dialogs -> game -> controls -> engine -> graph -> canvas -> engine/platform
# with storage beside them: every layer may use storage (the state-file codec and the careful file reader
# are leaves), and storage uses none of them.
# Run as: cmake -DGW_SOURCE_DIR=<source root> -P CheckIncludeOrder.cmake
if(NOT GW_SOURCE_DIR)
  message(FATAL_ERROR "GW_SOURCE_DIR is not set")
endif()

# What each folder may include, by the first part of the included path ("gw" is the generated settings
# header, which every layer may read).
set(_allowed_app       app dialogs game controls graph engine canvas storage gw)
set(_allowed_dialogs   dialogs game controls graph engine canvas storage gw)
set(_allowed_game      game controls graph engine canvas storage gw)
set(_allowed_controls  controls graph engine canvas storage gw)
set(_allowed_engine    engine graph canvas storage gw)
set(_allowed_graph     graph canvas storage gw)
set(_allowed_canvas    canvas storage gw)
set(_allowed_platform  platform storage gw)
set(_allowed_storage   storage gw)
# The one engine header the backends, the canvas and the graph read: the plain text-style record that
# texts give the text primitives and the primitives hand the backends (Platform.h only declares it).
set(_below_engine_exceptions "engine/Otextstyle.h")

set(_violations "")
foreach(layer app dialogs game controls engine graph canvas storage)
  file(GLOB_RECURSE _files RELATIVE "${GW_SOURCE_DIR}" "${GW_SOURCE_DIR}/${layer}/*.h" "${GW_SOURCE_DIR}/${layer}/*.cpp")
  foreach(f ${_files})
    set(_rule ${layer})
    if(f MATCHES "^engine/platform/")
      set(_rule platform)
    endif()
    file(STRINGS "${GW_SOURCE_DIR}/${f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${_lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${line}")
      if(NOT _inc MATCHES "/")
        continue()  # a header of the same folder
      endif()
      string(REGEX REPLACE "/.*" "" _top "${_inc}")
      set(_key "${_top}")
      if(_inc MATCHES "^engine/platform/")
        set(_key platform)
      endif()
      # Only the project's own folders are judged.
      if(NOT _key MATCHES "^(app|dialogs|game|controls|graph|engine|canvas|platform|storage|gw)$")
        continue()
      endif()
      list(FIND _allowed_${_rule} "${_key}" _ok)
      if(_ok EQUAL -1 AND _rule MATCHES "^(platform|canvas|graph)$")
        list(FIND _below_engine_exceptions "${_inc}" _ok)
      endif()
      # The engine and everything above it reach the platform contract; storage never does.
      if(_ok EQUAL -1 AND _key STREQUAL "platform" AND NOT _rule STREQUAL "storage")
        set(_ok 0)
      endif()
      if(_ok EQUAL -1)
        string(APPEND _violations "  ${f} includes \"${_inc}\" (${_rule} may not use ${_key})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# The engine routes input through its own OWindowControl; it never names the controls' classes.
file(GLOB _engine_files RELATIVE "${GW_SOURCE_DIR}" "${GW_SOURCE_DIR}/engine/*.h" "${GW_SOURCE_DIR}/engine/*.cpp")
foreach(f ${_engine_files})
  file(STRINGS "${GW_SOURCE_DIR}/${f}" _named REGEX "(^|[^A-Za-z_])O(Control|Button|Checkbox|Edit)([^A-Za-z_]|$)")
  if(_named)
    string(APPEND _violations "  ${f} names a class of the controls\n")
  endif()
endforeach()

# The dialogs reach the game through OGameOperations, never by casting a window to the game window.
file(GLOB _dialog_files RELATIVE "${GW_SOURCE_DIR}" "${GW_SOURCE_DIR}/dialogs/*.h" "${GW_SOURCE_DIR}/dialogs/*.cpp")
foreach(f ${_dialog_files})
  file(STRINGS "${GW_SOURCE_DIR}/${f}" _casts REGEX "_cast<[ \t]*OGameWindow")
  if(_casts)
    string(APPEND _violations "  ${f} casts a window to the game window\n")
  endif()
endforeach()

if(_violations)
  message(FATAL_ERROR "Includes that go the wrong way:\n${_violations}")
endif()
message(STATUS "Every include runs app -> dialogs -> game -> controls -> engine -> graph -> canvas -> platform")
