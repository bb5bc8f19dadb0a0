// The translator's image: the shared libraries the loader maps and relocates for it at every start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

namespace {

#if defined(__linux__) && defined(__x86_64__)

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kImageSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kImageSanitized = true;
#else
constexpr bool kImageSanitized = false;
#endif
#else
constexpr bool kImageSanitized = false;
#endif

// The libraries an ELF64 program names as needed, read from its file: the entries of its dynamic
// section, their names found in the string table through the load segment that holds it. Empty
// when the file is no such program.
std::vector<std::string> imageNeededLibraries(const std::string& path) {
  std::vector<std::string> names;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) return names;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return names;
  Elf64_Ehdr eh;
  if (bytes.size() < sizeof eh) return names;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return names;
  if (eh.e_phoff > bytes.size() || eh.e_phnum > (bytes.size() - eh.e_phoff) / sizeof(Elf64_Phdr)) return names;
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  std::memcpy(ph.data(), bytes.data() + eh.e_phoff, ph.size() * sizeof(Elf64_Phdr));
  const auto fileOffset = [&ph](Elf64_Addr address) -> std::size_t {
    for (const Elf64_Phdr& p : ph)
      if (p.p_type == PT_LOAD && address >= p.p_vaddr && address - p.p_vaddr < p.p_filesz)
        return p.p_offset + (address - p.p_vaddr);
    return std::string::npos;
  };
  for (const Elf64_Phdr& p : ph) {
    if (p.p_type != PT_DYNAMIC || p.p_offset > bytes.size() || p.p_filesz > bytes.size() - p.p_offset) continue;
    std::vector<Elf64_Dyn> dyn(p.p_filesz / sizeof(Elf64_Dyn));
    std::memcpy(dyn.data(), bytes.data() + p.p_offset, dyn.size() * sizeof(Elf64_Dyn));
    Elf64_Addr strtab = 0;
    for (const Elf64_Dyn& d : dyn)
      if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
    const std::size_t base = fileOffset(strtab);
    if (base == std::string::npos) continue;
    for (const Elf64_Dyn& d : dyn)
      if (d.d_tag == DT_NEEDED && base + d.d_un.d_val < bytes.size())
        names.emplace_back(bytes.c_str() + base + d.d_un.d_val);
  }
  return names;
}

bool imageNamesLibrary(const std::vector<std::string>& names, const std::string& stem) {
  return std::any_of(names.begin(), names.end(), [&stem](const std::string& n) { return n.rfind(stem, 0) == 0; });
}

// The reading of the needed libraries agrees with the loader's: every library the test program
// names is among the objects loaded in its process, and the C++ run-time library is one of them.
TEST(E2EProgramLibraries, NeededLibrariesAsTheLoaderLoadsThem) {
  const std::vector<std::string> needed = imageNeededLibraries("/proc/self/exe");
  ASSERT_FALSE(needed.empty());
  EXPECT_TRUE(imageNamesLibrary(needed, "libstdc++.so") || imageNamesLibrary(needed, "libc++.so"));
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        static_cast<std::vector<std::string>*>(out)->push_back(path.substr(path.find_last_of('/') + 1));
        return 0;
      },
      &loaded);
  for (const std::string& n : needed) EXPECT_NE(std::find(loaded.begin(), loaded.end(), n), loaded.end()) << n;
}

// The translator carries the C++ and GCC run-time libraries in its image (but where sanitizers'
// run-times want the shared ones) and needs the C library, SQLite's being shared.
TEST(E2EProgramLibraries, TranslatorCarriesTheCxxRunTime) {
  const std::vector<std::string> needed = imageNeededLibraries(KRV7ZEP_EXE);
  ASSERT_FALSE(needed.empty());
  EXPECT_TRUE(imageNamesLibrary(needed, "libc.so"));
  if (kImageSanitized) GTEST_SKIP() << "a sanitized translator keeps the shared run-time libraries";
  EXPECT_FALSE(imageNamesLibrary(needed, "libstdc++.so"));
  EXPECT_FALSE(imageNamesLibrary(needed, "libgcc_s.so"));
}

#endif

}  // namespace
