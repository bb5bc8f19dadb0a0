// Which of this process's pages are in memory, from its page table, for the page store's tests.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// System pages of [a, a + bytes) (at least the one holding a) that are in this process's memory;
// -1 when the system does not tell.
inline long long kdbTestPresentPages(const void* a, long long bytes) {
  const long sys = ::sysconf(_SC_PAGESIZE);
  const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<std::uint64_t> e(static_cast<std::size_t>(std::max<long long>((bytes + sys - 1) / sys, 1)));
  const auto at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(a) / sys * sizeof(std::uint64_t));
  const ssize_t n = ::pread(fd, e.data(), e.size() * sizeof e[0], at);
  ::close(fd);
  if (n != static_cast<ssize_t>(e.size() * sizeof e[0])) return -1;
  long long present = 0;
  for (std::uint64_t x : e) present += static_cast<long long>(x >> 63);
  return present;
}
