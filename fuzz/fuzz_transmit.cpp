// Transmit files from outside: each input is read as a transmit file by the solid-modelling
// kernel's component in a session of its own; the parts it gives are asked for their faces,
// and vertices.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "platform/solidkernel/solidkernel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fuzzScratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzzWriteDeck("part.xmt_txt", data, size);
  const int journal = 0, len = 6;
  int ifail = -1;
  STAMOD(&journal, "KORVIN", &len, &ifail);
  if (ifail != 0) return 0;
  int n = 0;
  int* parts = nullptr;
  if (PK_PART_receive(path.c_str(), &n, &parts) == 0) {
    for (int i = 0; i < n; ++i) {
      int nf = 0, nv = 0;
      int *faces = nullptr, *vertices = nullptr;
      if (PK_BODY_ask_faces(parts[i], &nf, &faces) == 0) {
        for (int f = 0; f < nf; ++f) {
          double box[4];
          (void)PK_FACE_find_uvbox(faces[f], box);
        }
        PK_MEMORY_free(faces);
      }
      if (PK_BODY_ask_vertices(parts[i], &nv, &vertices) == 0) PK_MEMORY_free(vertices);
    }
    PK_MEMORY_free(parts);
  }
  STOMOD(&ifail);
  return 0;
}
