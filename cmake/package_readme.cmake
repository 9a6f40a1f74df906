# Writes the release package's README from the project's: the parts for
# host developers, without the regions marked as the repository's own
# (commands, qncap's build-tree use, measurements, source layout), with the
# links into docs/ pointing beside it in share/doc/qnvfw.
# Run as `cmake -DREADME=file -DOUT=file -DVERSION=x.y.z -P package_readme.cmake`.
cmake_minimum_required(VERSION 3.25)

set(begin "<!-- repository only from here -->")
set(end "<!-- repository only to here -->")
file(READ ${README} text)
while(TRUE)
  string(FIND "${text}" "${begin}" from)
  if(from EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${text}" ${from} -1 rest)
  string(FIND "${rest}" "${end}" to)
  if(to EQUAL -1)
    message(FATAL_ERROR "${README}: \"${begin}\" without \"${end}\"")
  endif()
  string(LENGTH "${end}" end_length)
  math(EXPR after "${from} + ${to} + ${end_length}")
  string(SUBSTRING "${text}" 0 ${from} head)
  string(SUBSTRING "${text}" ${after} -1 tail)
  string(REGEX REPLACE "^\n+" "" tail "${tail}")
  set(text "${head}${tail}")
endwhile()
string(REPLACE "](docs/" "](" text "${text}")
string(REGEX REPLACE "^# qnvfw\n" "# qnvfw ${VERSION}\n" text "${text}")
file(WRITE ${OUT} "${text}")
