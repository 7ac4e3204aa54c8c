# Fails when a source file includes a header of a folder that its own folder may not use, when the
# engine names a class of the controls, or when a dialog casts a window to the game window. The picture
# (ARCHITECTURE.md), top to bottom, every arrow one way:
#   hosts/<host> -> app -> dialogs -> game -> controls -> engine -> graph -> canvas -> platform
# with the leaves beside them: rules, resultcode, clipfile, fileread, storage; server over rules,
# resultcode and storage. A host's backend reaches only platform/ (and the shared backend pieces under
# it) and fileread; only its program side (hosts/desktop, and the Web* and web_main files of hosts/web)
# reaches app/ and the layers below it.
# Run as: cmake -DGW_SOURCE_DIR=<source root> -P CheckIncludeOrder.cmake
if(NOT GW_SOURCE_DIR)
  message(FATAL_ERROR "GW_SOURCE_DIR is not set")
endif()

# What each folder may include, by the folder of the included path (a header of the folder itself is
# always allowed; "gw" is the generated settings header). Folders are named with "/" replaced by "_".
set(_leaves rules resultcode clipfile fileread storage gw)
set(_allowed_fileread          )
set(_allowed_storage           fileread gw)
set(_allowed_rules             storage fileread gw)
set(_allowed_resultcode        rules storage fileread gw)
set(_allowed_clipfile          fileread)
set(_allowed_platform          )
set(_allowed_platform_defaults platform)
set(_allowed_platform_text     platform)
set(_allowed_canvas            platform gw)
set(_allowed_graph             canvas platform clipfile fileread gw)
set(_allowed_engine            graph canvas platform clipfile fileread gw)
set(_allowed_controls          engine graph canvas platform ${_leaves})
set(_allowed_game              controls engine graph canvas platform ${_leaves})
set(_allowed_dialogs           game controls engine graph canvas platform ${_leaves})
set(_allowed_app               dialogs game controls engine graph canvas platform ${_leaves})
set(_backend                   platform platform_defaults platform_text fileread)
set(_allowed_hosts_headless    ${_backend})
set(_allowed_hosts_sdl         ${_backend})
set(_allowed_hosts_win32       ${_backend})
set(_allowed_hosts_web         ${_backend} storage)
set(_program                   app dialogs game controls engine graph canvas platform platform_defaults
                               platform_text ${_leaves})
set(_allowed_hosts_desktop     ${_program})
set(_allowed_hosts_web_program ${_program} hosts_web)
# The server reads the contract's plain character-set table (platform/Cp1252.h) and nothing else of it.
set(_allowed_server            rules resultcode storage fileread gw platform)
set(_folders fileread storage rules resultcode clipfile platform platform/defaults platform/text canvas graph
             engine controls game dialogs app hosts/headless hosts/sdl hosts/win32 hosts/web hosts/desktop server)
# The project's own folders: includes of anything else (system and library headers) are not judged.
set(_project "^(fileread|storage|rules|resultcode|clipfile|platform|canvas|graph|engine|controls|game|dialogs|app|hosts|server|tools|bench|tests|gw)(/|$)")

set(_violations "")
foreach(folder ${_folders})
  string(REPLACE "/" "_" _rule "${folder}")
  file(GLOB _files RELATIVE "${GW_SOURCE_DIR}" "${GW_SOURCE_DIR}/${folder}/*.h" "${GW_SOURCE_DIR}/${folder}/*.cpp")
  foreach(f ${_files})
    set(_file_rule ${_rule})
    # The browser host's program side: its entry point, its loop over the page's callbacks, its store
    # and the page's mirror of the windows.
    if(f MATCHES "^hosts/web/(Web(Host|Store|Access|Watch)[^/]*|web_main[^/]*)$")
      set(_file_rule hosts_web_program)
    endif()
    file(STRINGS "${GW_SOURCE_DIR}/${f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${_lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${line}")
      if(NOT _inc MATCHES "/")
        continue()  # a header of the same folder
      endif()
      if(NOT _inc MATCHES "${_project}")
        continue()
      endif()
      get_filename_component(_dir "${_inc}" DIRECTORY)
      if(_dir STREQUAL folder)
        continue()
      endif()
      string(REPLACE "/" "_" _key "${_dir}")
      list(FIND _allowed_${_file_rule} "${_key}" _ok)
      if(_ok EQUAL -1)
        string(APPEND _violations "  ${f} includes \"${_inc}\" (${folder} may not use ${_dir})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every source folder is judged: a new folder needs its line above.
file(GLOB _tops RELATIVE "${GW_SOURCE_DIR}" LIST_DIRECTORIES true "${GW_SOURCE_DIR}/*")
set(_all "")
foreach(top ${_tops})
  # The tests, tools and benchmarks sit on top of everything; build trees are no sources.
  if(NOT IS_DIRECTORY "${GW_SOURCE_DIR}/${top}" OR top MATCHES "^(tests|tools|bench|build.*|dist|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE _in RELATIVE "${GW_SOURCE_DIR}" "${GW_SOURCE_DIR}/${top}/*.cpp" "${GW_SOURCE_DIR}/${top}/*.h")
  list(APPEND _all ${_in})
endforeach()
foreach(f ${_all})
  get_filename_component(_dir "${f}" DIRECTORY)
  list(FIND _folders "${_dir}" _known)
  if(_known EQUAL -1)
    string(APPEND _violations "  ${f} lies in ${_dir}, a folder that has no place in the picture\n")
  endif()
endforeach()

# The engine routes input through its own WindowControl; it never names the controls' classes.
file(GLOB _engine_files RELATIVE "${GW_SOURCE_DIR}" "${GW_SOURCE_DIR}/engine/*.h" "${GW_SOURCE_DIR}/engine/*.cpp")
foreach(f ${_engine_files})
  file(STRINGS "${GW_SOURCE_DIR}/${f}" _named REGEX "(^|[^A-Za-z_])O(Control|Button|Checkbox|Edit)([^A-Za-z_]|$)")
  if(_named)
    string(APPEND _violations "  ${f} names a class of the controls\n")
  endif()
endforeach()

# The dialogs reach the game through GameOperations, never by casting a window to the game window.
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
message(STATUS "Every include runs one way: hosts -> app -> dialogs -> game -> controls -> engine -> graph -> canvas -> platform")
