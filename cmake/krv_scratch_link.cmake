# Run by the test krv.scratch (cmake -P, see krv_test_scratch in krv.cmake): makes LINK a symbolic
# link to the build's scratch directories TARGET, replacing an older link of the same name. A name
# held by something it cannot replace fails the test, and with it the tests that need the link.
file(MAKE_DIRECTORY "${TARGET}")
file(CREATE_LINK "${TARGET}" "${LINK}" SYMBOLIC)
