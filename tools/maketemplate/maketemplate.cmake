# Builds one database template from its SQL source:
#   cmake -DSQLITE3=<sqlite3 tool> -DSOURCE=<file.sql> -DOUTPUT=<file.dat> -P maketemplate.cmake
# Every view of the result is run once, so a view that names a missing table or column fails
# as well. The template is written beside OUTPUT first and only renamed into place when all
# of this succeeded, so a faulty source fails the build and leaves no template behind.
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}" "${OUTPUT}")

function(fail_with message)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "${SOURCE}: ${message}")
endfunction()

execute_process(
    COMMAND "${SQLITE3}" -bail "${partial}"
    INPUT_FILE "${SOURCE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    fail_with("does not load (exit ${result}):\n${errors}${output}")
endif()

execute_process(
    COMMAND "${SQLITE3}" -bail "${partial}"
            "SELECT 'SELECT count(*) FROM \"' || name || '\";' FROM sqlite_schema WHERE type = 'view'"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE probes
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    fail_with("cannot list its views:\n${errors}")
endif()
execute_process(
    COMMAND "${SQLITE3}" -bail -readonly "${partial}" "${probes}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    fail_with("a view does not run:\n${errors}")
endif()

file(RENAME "${partial}" "${OUTPUT}")
