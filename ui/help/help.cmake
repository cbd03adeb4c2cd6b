# Writes the help pages (one HTML page per context number, and an index) from topics.txt into
# ${MARVO_HELP_DIR}, at configure time.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/topics.txt lines ENCODING UTF-8)
set(style "body{font-family:sans-serif;max-width:40em;margin:2em auto;line-height:1.5}")
set(index "")
file(REMOVE_RECURSE ${MARVO_HELP_DIR})
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^([0-9]+)\\|([^|]*)\\|(.*)$" whole "${line}")
  if(NOT whole)
    message(FATAL_ERROR "help topic line is not NUMBER|TITLE|TEXT: ${line}")
  endif()
  set(number ${CMAKE_MATCH_1})
  set(title ${CMAKE_MATCH_2})
  set(text ${CMAKE_MATCH_3})
  file(WRITE ${MARVO_HELP_DIR}/${number}.html
       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>${title}</title><style>${style}</style></head>\n"
       "<body><h1>${title}</h1>\n<p>${text}</p>\n<p><a href=\"index.html\">All topics</a></p></body></html>\n")
  string(APPEND index "<li><a href=\"${number}.html\">${title}</a></li>\n")
endforeach()
file(WRITE ${MARVO_HELP_DIR}/index.html
     "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Printing preferences</title><style>${style}</style></head>\n"
     "<body><h1>Printing preferences</h1>\n<ul>\n${index}</ul></body></html>\n")
