// The open the translator makes of its model database (read and write, the schema checked: every
// page, reference, type code and needed field), made in the test's own process on a copy of the
// file. The damage tests check most damaged copies through it, and run the translator on the
// first copy of each kind of damage and on every copy whose damage the open does not name.
#pragma once

#include <filesystem>
#include <string>

#include "platform/kdb/kdb_engine.h"

// What the open made of a copy: whether it refused the file, and the engine's messages, with the
// copy's path given as the name the translator is given.
struct E2EOpenProbe {
  bool refused = false;
  std::string messages;
};

namespace e2e_open_probe_detail {
inline std::string& heard() {
  static std::string text;
  return text;
}
inline void hear(const char* text, int) { heard() += std::string(text) + "\n"; }
}  // namespace e2e_open_probe_detail

// Opens a copy of `dir`/`name` as the translator opens its database, in a folder of its own beside
// it; the file itself is left as it is, and the engine's message callback as it was.
inline E2EOpenProbe e2eOpenProbe(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  namespace d = e2e_open_probe_detail;
  E2EOpenProbe out;
  const std::string folder = dir + "/.open-probe";
  const std::string copy = folder + "/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(dir + "/" + name, copy);
  const KdbMessageCallback before = KdbSession::messageCallback();
  d::heard().clear();
  KdbSession::registerMessageCallback(&d::hear);
  {
    Database db;
    out.refused = !db.open(copy.c_str(), kdbModeReadWrite, true).isOk();
    if (!out.refused) (void)db.close();
  }
  KdbSession::registerMessageCallback(before);
  out.messages = d::heard();
  d::heard().clear();
  for (std::size_t at; (at = out.messages.find(copy)) != std::string::npos;)
    out.messages.replace(at, copy.size(), name);
  fs::remove_all(folder);
  return out;
}

// Whether the open refuses a copy of `dir`/`name` with `named` among its messages.
inline bool e2eNamedByTheOpen(const std::string& dir, const std::string& name, const std::string& named) {
  const E2EOpenProbe p = e2eOpenProbe(dir, name);
  return p.refused && p.messages.find(named) != std::string::npos;
}
