# The application's folders, from the one that drives everything to the one
# every other may use: a file includes headers of its own folder and of the
# folders after it, never of one before it. Run as a script:
#   cmake -DROOT=<folder holding the application's folders> [-DSTAMP=<file>] -P includeorder.cmake
# It lists every include against the order and fails; otherwise it touches
# STAMP, the build step's output.
set(ORDER shell script mailbox config state)

if(NOT ROOT)
  message(FATAL_ERROR "includeorder.cmake needs -DROOT=<folder>")
endif()

set(wrong "")
list(LENGTH ORDER count)
foreach(folder IN LISTS ORDER)
  list(FIND ORDER ${folder} rank)
  set(allowed "")
  foreach(i RANGE ${rank} ${count})
    if(i LESS count)
      list(GET ORDER ${i} name)
      list(APPEND allowed ${name})
    endif()
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
       ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    # Include lines hold no semicolon, so each is one list item.
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" path "${line}")
      string(REGEX REPLACE "^(\\.\\./)+" "" path "${path}")
      string(REGEX MATCH "^[^/]+/" top "${path}")
      string(REGEX REPLACE "/$" "" top "${top}")
      list(FIND ORDER "${top}" target)
      if(target GREATER -1 AND target LESS rank)
        string(REPLACE ";" ", " may "${allowed}")
        string(APPEND wrong "  ${file} includes ${path}: ${folder} may include only ${may}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  string(REPLACE ";" " -> " order "${ORDER}")
  message(FATAL_ERROR "Includes against the order of the application's folders "
                      "(${order}):\n${wrong}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
