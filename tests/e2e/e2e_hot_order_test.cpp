// The translator's link places the symbols its runs use first (trans/krv7zep/hot.order). Where the
// link used the list, the list names symbols of the program, read from the symbol table of its ELF
// file, and the listed functions lie together, in the list's order, at the start of the code.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

namespace {

#ifdef KRV_HOT_ORDER_LINKED
constexpr bool kHotOrderLinked = true;
#else
constexpr bool kHotOrderLinked = false;
#endif

struct HotElfSymbol {
  std::string name;
  std::uint64_t value = 0;
  std::uint64_t size = 0;
  unsigned type = 0;  // STT_*
};

struct HotElfImage {
  std::vector<HotElfSymbol> symbols;
  std::uint64_t textStart = 0, textEnd = 0;
  std::string why;  // empty when read
};

template <class T>
bool hotElfAt(const std::string& bytes, std::uint64_t off, T* out) {
  if (off > bytes.size() || bytes.size() - off < sizeof(T)) return false;
  std::memcpy(out, bytes.data() + off, sizeof(T));
  return true;
}

// The defined symbols of a 64-bit ELF file's symbol table and the range of its .text section.
HotElfImage hotElfRead(const std::string& path) {
  HotElfImage img;
  const std::string bytes = e2eSlurp(path);
  Elf64_Ehdr eh{};
  if (!hotElfAt(bytes, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return img.why = "not a 64-bit ELF file: " + path, img;
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  for (std::size_t i = 0; i < sh.size(); ++i)
    if (!hotElfAt(bytes, eh.e_shoff + i * sizeof(Elf64_Shdr), &sh[i])) return img.why = "section table cut", img;
  if (eh.e_shstrndx >= sh.size()) return img.why = "no section names", img;
  const Elf64_Shdr& names = sh[eh.e_shstrndx];
  const auto cstr = [&](const Elf64_Shdr& table, std::uint64_t at) {
    if (at >= table.sh_size || table.sh_offset + table.sh_size > bytes.size()) return std::string();
    const char* p = bytes.data() + table.sh_offset + at;
    return std::string(p, strnlen(p, table.sh_size - at));
  };
  for (const Elf64_Shdr& s : sh) {
    if (cstr(names, s.sh_name) == ".text") {
      img.textStart = s.sh_addr;
      img.textEnd = s.sh_addr + s.sh_size;
    }
    if (s.sh_type != SHT_SYMTAB || s.sh_link >= sh.size() || s.sh_entsize != sizeof(Elf64_Sym)) continue;
    for (std::uint64_t k = 0; k < s.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym{};
      if (!hotElfAt(bytes, s.sh_offset + k * sizeof(Elf64_Sym), &sym)) return img.why = "symbol table cut", img;
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
      img.symbols.push_back({cstr(sh[s.sh_link], sym.st_name), sym.st_value, sym.st_size,
                             static_cast<unsigned>(ELF64_ST_TYPE(sym.st_info))});
    }
  }
  if (img.symbols.empty()) img.why = "no symbol table";
  return img;
}

// The names of the list, without its comments.
std::vector<std::string> hotListed() {
  std::istringstream in(e2eSlurp(std::string(KRV_SOURCE_DIR) + "/trans/krv7zep/hot.order"));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }),
               line.end());
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

}  // namespace

TEST(E2EHotOrder, ListNamesSymbolsOfTheProgram) {
  if (!kHotOrderLinked) GTEST_SKIP() << "the program was linked without the list";
  const HotElfImage img = hotElfRead(KRV7ZEP_EXE);
  ASSERT_EQ(img.why, "");
  std::set<std::string> defined;
  for (const HotElfSymbol& s : img.symbols) defined.insert(s.name);
  const std::vector<std::string> listed = hotListed();
  ASSERT_GT(listed.size(), 1000u);
  // Every name once; most in the program. The list is written from a program of one compiler:
  // another inlines some of its functions, names its clones and start-up functions otherwise
  // (some fifteen in a hundred of the names), and renamed functions drop out as well.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
  std::size_t found = 0;
  std::string missing;
  for (const std::string& n : listed) {
    if (defined.count(n)) {
      ++found;
    } else if (missing.size() < 2000) {
      missing += n + "\n";
    }
  }
  EXPECT_GE(found * 100, listed.size() * 75) << "regenerate with tools/hotorder/hotorder.py; not in the program:\n"
                                             << missing;
  // The start-up's functions are among them.
  for (const char* n : {"main", "_ZN8CDeckApp3runEv"}) EXPECT_EQ(std::count(listed.begin(), listed.end(), n), 1) << n;
}

TEST(E2EHotOrder, ListedFunctionsLieTogetherAtTheStartOfTheCode) {
  if (!kHotOrderLinked) GTEST_SKIP() << "the program was linked without the list";
  const HotElfImage img = hotElfRead(KRV7ZEP_EXE);
  ASSERT_EQ(img.why, "");
  ASSERT_LT(img.textStart, img.textEnd);
  std::map<std::string, std::uint64_t> first;     // a listed function's lowest address
  std::map<std::uint64_t, std::uint64_t> placed;  // address -> size of the listed functions' code
  const std::vector<std::string> listed = hotListed();
  const std::set<std::string> names(listed.begin(), listed.end());
  for (const HotElfSymbol& s : img.symbols) {
    if (s.type != STT_FUNC || s.size == 0 || !names.count(s.name)) continue;
    if (s.value < img.textStart || s.value >= img.textEnd) continue;
    placed[s.value] = std::max(placed[s.value], s.size);
    auto it = first.find(s.name);
    if (it == first.end() || s.value < it->second) first[s.name] = s.value;
  }
  ASSERT_GT(placed.size(), 1000u);
  std::uint64_t bytes = 0;
  for (const auto& [at, size] : placed) bytes += size;
  const std::uint64_t lo = placed.begin()->first;
  const std::uint64_t hi = placed.rbegin()->first + placed.rbegin()->second;
  // From the first bytes of the code, with little else between them (alignment).
  EXPECT_LT(lo - img.textStart, 64u);
  EXPECT_LE(hi - lo, bytes + bytes / 4) << "listed functions of " << bytes << " bytes over " << (hi - lo);
  EXPECT_LT(hi - lo, (img.textEnd - img.textStart) / 4);
  // In the list's order.
  std::size_t rising = 0, pairs = 0;
  std::uint64_t last = 0;
  bool any = false;
  for (const std::string& n : listed) {
    const auto it = first.find(n);
    if (it == first.end()) continue;
    if (any) {
      ++pairs;
      rising += it->second > last;
    }
    last = it->second;
    any = true;
  }
  EXPECT_GE(rising * 100, pairs * 95) << rising << " of " << pairs;
}
