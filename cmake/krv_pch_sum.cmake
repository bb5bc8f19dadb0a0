# Run by the build (cmake -P, see krv_test_pch in krv.cmake): puts the precompiled header PCH
# beside a header of the same name in DIR that refuses to be read as text, and writes its checksum
# (PCH.sum), which the compiler cache hashes in place of the precompiled header: the digest of the
# header's preprocessed text (PP) with the source and build directories' paths taken out, so that
# every checkout of the same sources has the same checksum while the precompiled header itself
# holds its checkout's paths.
cmake_policy(SET CMP0053 NEW)
file(READ "${PP}" text)
string(REPLACE "${BIN}" "<build>" text "${text}")
string(REPLACE "${SRC}" "<source>" text "${text}")
string(SHA256 sum "${text}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY_FILE "${PCH}" "${DIR}/${NAME}.pch" ONLY_IF_DIFFERENT)
file(CONFIGURE OUTPUT "${DIR}/${NAME}" CONTENT "#error ${NAME} is read precompiled only\n")
file(CONFIGURE OUTPUT "${DIR}/${NAME}.pch.sum" CONTENT "${sum}\n")
