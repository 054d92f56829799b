# The firmware layout that the README and the manual page show, cut from the
# example: the lines between each "; README >>>" and the "; <<< README" after
# it, the regions joined by an elision line. The layout is written to
# out_file (the tests assemble it and compare the README's copy with it);
# out_roff receives it escaped for a no-fill block of the manual page.
function(sympacker_firmware_layout source out_file out_roff)
  set(begin_marker "\n; README >>>\n")
  set(end_marker "\n; <<< README\n")
  string(LENGTH "${begin_marker}" begin_length)
  string(LENGTH "${end_marker}" end_length)
  file(READ "${source}" rest)
  set(rest "\n${rest}")
  set(layout "")
  while(TRUE)
    string(FIND "${rest}" "${begin_marker}" at)
    if(at EQUAL -1)
      break()
    endif()
    # The region starts on the line after the marker; keep the line feed
    # before it, so that an end marker right after it is found as well.
    math(EXPR from "${at} + ${begin_length} - 1")
    string(SUBSTRING "${rest}" ${from} -1 rest)
    string(FIND "${rest}" "${end_marker}" stop)
    string(FIND "${rest}" "${begin_marker}" next_begin)
    if(stop EQUAL -1 OR (NOT next_begin EQUAL -1 AND next_begin LESS stop))
      message(FATAL_ERROR "${source}: a \"; README >>>\" without its \"; <<< README\"")
    endif()
    string(SUBSTRING "${rest}" 1 ${stop} region)
    if(NOT layout STREQUAL "")
      string(APPEND layout "        ; ...\n")
    endif()
    string(APPEND layout "${region}")
    math(EXPR from "${stop} + ${end_length} - 1")
    string(SUBSTRING "${rest}" ${from} -1 rest)
  endwhile()
  string(FIND "${rest}" "${end_marker}" stray)
  if(layout STREQUAL "" OR NOT stray EQUAL -1)
    message(FATAL_ERROR "${source}: no balanced \"; README >>>\" ... \"; <<< README\" regions")
  endif()
  file(WRITE "${out_file}" "${layout}")

  # roff: a backslash is \e; - ' ` are the ASCII characters only as \- \(aq
  # \(ga (a renderer may draw the plain ones as a hyphen and quotes); a line
  # that starts with a dot would be a request.
  string(REPLACE "\\" "\\e" roff "${layout}")
  string(REPLACE "-" "\\-" roff "${roff}")
  string(REPLACE "'" "\\(aq" roff "${roff}")
  string(REPLACE "`" "\\(ga" roff "${roff}")
  string(REGEX REPLACE "(^|\n)\\." "\\1\\\\&." roff "${roff}")
  string(REGEX REPLACE "\n$" "" roff "${roff}")
  set(${out_roff} "${roff}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()
