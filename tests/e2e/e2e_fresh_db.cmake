# Makes the database the end-to-end test processes start from: kdbinit's file at DB, made anew.
file(REMOVE "${DB}")
execute_process(COMMAND "${KDBINIT}" "${DB}" RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${DB}")
  message(FATAL_ERROR "kdbinit ${DB} ended with ${status}")
endif()
