// The programs are linked at fixed addresses: the loader writes no pointer of their own tables
// (no relative relocations) and patches none of their code (no text relocations). Read from the
// ELF images of the built programs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <elf.h>
#endif

namespace {

#if defined(__linux__) && defined(__x86_64__)

struct ImageFacts {
  bool readable = false;
  uint16_t type = 0;
  size_t relative = 0;     // R_X86_64_RELATIVE entries of the loaded relocation tables
  size_t relocations = 0;  // entries of the loaded relocation tables
  bool textRelocations = false;
};

template <typename T>
bool readAt(const std::vector<char>& image, uint64_t offset, T* out) {
  if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
  std::memcpy(out, image.data() + offset, sizeof(T));
  return true;
}

ImageFacts imageFacts(const std::string& path) {
  ImageFacts facts;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) return facts;
  std::vector<char> image(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(image.data(), size)) return facts;
  Elf64_Ehdr header;
  if (!readAt(image, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
    return facts;
  facts.type = header.e_type;
  for (uint16_t s = 0; s < header.e_shnum; ++s) {
    Elf64_Shdr section;
    if (!readAt(image, header.e_shoff + uint64_t{s} * sizeof(Elf64_Shdr), &section)) return facts;
    if (section.sh_type == SHT_RELA && (section.sh_flags & SHF_ALLOC) != 0) {
      for (uint64_t at = 0; at + sizeof(Elf64_Rela) <= section.sh_size; at += sizeof(Elf64_Rela)) {
        Elf64_Rela rela;
        if (!readAt(image, section.sh_offset + at, &rela)) return facts;
        ++facts.relocations;
        if (ELF64_R_TYPE(rela.r_info) == R_X86_64_RELATIVE) ++facts.relative;
      }
    }
    if (section.sh_type == SHT_DYNAMIC) {
      for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size; at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        if (!readAt(image, section.sh_offset + at, &entry)) return facts;
        if (entry.d_tag == DT_TEXTREL || (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_TEXTREL) != 0))
          facts.textRelocations = true;
        if (entry.d_tag == DT_NULL) break;
      }
    }
  }
  facts.readable = true;
  return facts;
}

// A shared library is loaded anywhere: the reading finds its relative relocations.
TEST(E2EProgramImage, ASharedLibraryHasRelativeRelocations) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::terminate), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  const ImageFacts facts = imageFacts(info.dli_fname);
  ASSERT_TRUE(facts.readable) << info.dli_fname;
  EXPECT_EQ(facts.type, ET_DYN);
  EXPECT_GT(facts.relative, 0u);
}

TEST(E2EProgramImage, ProgramsLoadWithoutRelocatingTheirOwnTables) {
  std::vector<std::string> programs = {KRV7ZEP_EXE};
#if defined(KDBINIT_EXE)
  programs.push_back(KDBINIT_EXE);
#endif
  for (const std::string& path : programs) {
    SCOPED_TRACE(path);
    const ImageFacts facts = imageFacts(path);
    ASSERT_TRUE(facts.readable);
    EXPECT_EQ(facts.type, ET_EXEC);
    // The program has relocations (the libraries' functions and data), none of them relative.
    EXPECT_GT(facts.relocations, 0u);
    EXPECT_EQ(facts.relative, 0u);
    EXPECT_FALSE(facts.textRelocations);
  }
}

#endif

}  // namespace
