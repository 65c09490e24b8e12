# Makes the sample database from a folder of update documents, unless a database is already
# there. Run by the build after it has written the documents; usable by hand too:
#
#   cmake -DTOOL=build/scorelane-tool -DDOCUMENTS=build/sample-documents \
#         -DDATABASE=build/maindb.sdf -P scripts/make_sample_db.cmake
#
# An existing DATABASE is never touched, whatever the documents say now: it may hold results the
# user entered. Otherwise the database is built in a temporary file beside DATABASE and renamed
# into place only when every step has worked, so a failed or interrupted run leaves no half-made
# database behind, and a database that appears in the meantime is not replaced.
#
# The documents are applied with the program's own update code (scorelane-tool apply), in the
# order of the folder's manifest.txt, which is the order an update from scorelane-tool serve
# applies them in, so a database updated from the served folder holds the same rows. Then come
# the two tables that no update delivers: settings, with the interface language English, and
# selectedleagues, with every league chosen for updates.

cmake_minimum_required(VERSION 3.25)

foreach(variable TOOL DOCUMENTS DATABASE)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "make_sample_db: set -D${variable}=... (see the head of this script)")
  endif()
endforeach()

if(EXISTS "${DATABASE}" OR IS_SYMLINK "${DATABASE}")
  message(STATUS "Sample database: ${DATABASE} exists and is kept as it is")
  return()
endif()

# The documents in the order of the folder's manifest, the order an update from
# scorelane-tool serve applies them: the first word of every line that is not blank or a comment.
set(manifest "${DOCUMENTS}/manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "make_sample_db: no documents: ${DOCUMENTS} has no manifest.txt")
endif()
file(STRINGS "${manifest}" manifestLines)
set(documents)
foreach(line IN LISTS manifestLines)
  if(line MATCHES "^[ \t]*([^ \t#][^ \t]*)")
    set(document "${DOCUMENTS}/${CMAKE_MATCH_1}")
    if(NOT EXISTS "${document}")
      message(FATAL_ERROR "make_sample_db: ${manifest} names ${CMAKE_MATCH_1}, which is not there")
    endif()
    list(APPEND documents "${document}")
  endif()
endforeach()
if(NOT documents)
  message(FATAL_ERROR "make_sample_db: no documents in ${manifest}")
endif()

string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" suffix)
set(temporary "${DATABASE}.${suffix}.new")

# Runs the tool with the arguments; on failure removes the temporary database and stops.
function(run_tool what)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    file(REMOVE "${temporary}")
    message(FATAL_ERROR "make_sample_db: ${what} failed (${result}):\n${errors}${output}")
  endif()
endfunction()

run_tool("create-db" create-db "${temporary}")
run_tool("apply" apply --db "${temporary}" ${documents})
run_tool("the settings table" sql --db "${temporary}"
         "CREATE TABLE settings (name NVARCHAR(32), value NVARCHAR(255) );")
run_tool("the language setting" sql --db "${temporary}"
         "INSERT INTO settings (name,value) VALUES ('language','english');")
run_tool("the selectedleagues table" sql --db "${temporary}"
         "CREATE TABLE selectedleagues (league INTEGER, selected BIT );")
run_tool("the league selection" sql --db "${temporary}"
         "INSERT INTO selectedleagues (league,selected) SELECT id, 1 FROM leagues;")

file(RENAME "${temporary}" "${DATABASE}" NO_REPLACE RESULT renamed)
if(NOT renamed EQUAL 0)
  file(REMOVE "${temporary}")
  if(EXISTS "${DATABASE}")
    message(STATUS "Sample database: ${DATABASE} appeared meanwhile and is kept as it is")
    return()
  endif()
  message(FATAL_ERROR "make_sample_db: cannot rename ${temporary} to ${DATABASE}: ${renamed}")
endif()
# Without a way to rename that refuses an existing target, NO_REPLACE links the new name and
# may leave the old one: it names the same file, so removing it takes nothing away.
file(REMOVE "${temporary}")
message(STATUS "Sample database: made ${DATABASE} from ${DOCUMENTS}")
