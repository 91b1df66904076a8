# Run by `cmake --install` after every other install rule: writes
# DATA/uninstall.sh, which removes exactly the files this install put down
# (as its manifest lists them) and then the game's own folders once empty.
# The player's folder is never among them: it is not installed.
#
# An install staged under DESTDIR is a package's, which its package manager
# removes; it gets no script.
#
# Set by the caller: zelks_data_dir and zelks_doc_dir (relative to the
# prefix, or absolute) and zelks_version.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()

function(below_prefix folder out)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# Whether `path` is `folder` or lies inside it.
function(within path folder out)
  string(LENGTH "${folder}/" length)
  string(SUBSTRING "${path}/" 0 ${length} head)
  if(head STREQUAL "${folder}/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# 'text' for sh, whatever the text holds
function(shell_quoted text out)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

below_prefix("${zelks_data_dir}" data_folder)
below_prefix("${zelks_doc_dir}" doc_folder)
set(script "${data_folder}/uninstall.sh")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${script}")
list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)

# The folders that hold installed files, up to and including the game's own
# two; shared ones (bin/, share/applications/, ...) stay.
set(files "")
set(folders "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  shell_quoted("${file}" quoted)
  string(APPEND files " \\\n    ${quoted}")
  get_filename_component(folder "${file}" DIRECTORY)
  foreach(own IN ITEMS "${data_folder}" "${doc_folder}")
    set(below "${folder}")
    within("${below}" "${own}" inside)
    while(inside)
      list(APPEND folders "${below}")
      get_filename_component(below "${below}" DIRECTORY)
      within("${below}" "${own}" inside)
    endwhile()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES folders)
# a folder sorts before everything inside it: backwards, the inside goes first
list(SORT folders ORDER DESCENDING)
set(folder_words "")
foreach(folder IN LISTS folders)
  shell_quoted("${folder}" quoted)
  string(APPEND folder_words " ${quoted}")
endforeach()

message(STATUS "Installing: ${script}")
file(WRITE "${script}" "#!/bin/sh
# Removes ZELKS ${zelks_version} as `cmake --install` put it under
# ${CMAKE_INSTALL_PREFIX}: the files it installed, then its own folders once
# they are empty. Players' folders, with their maps and settings, stay.
rm -f --${files} || exit 1
for folder in${folder_words}; do
    rmdir -- \"$folder\" 2>/dev/null
done
exit 0
")
file(CHMOD "${script}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
