/*
 * Reads settings from text with [section] headers and key=value lines, and answers lookups from
 * memory. load reads a file and passes its text to parse, which builds new lists and installs them
 * only when the whole text is valid. The getters search those lists in order, comparing section
 * and key names without regard to ASCII case.
 */
#include "platform/os/os.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace os {

namespace {

std::string settingsTrim(const std::string& s) {
  // '\r' is trimmed too, so lines ending in CR LF read like those ending in LF.
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool settingsSameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int Settings::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    int e = errno ? errno : ENOENT;
    error_ = path + ": cannot open";
    return e;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error_ = path + ": read error";
    return EIO;
  }
  return parse(text.str(), path);
}

// On a malformed line the earlier settings stay in place and error_ names the source and line.
// Comments are recognised only at the start of a line: "a=1 ; x" gives the value "1 ; x".
int Settings::parse(const std::string& text, const std::string& source) {
  std::vector<Entry> entries;
  std::vector<std::string> sections;
  std::string section;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = settingsTrim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // A lone "[" fails here as well, so the line has at least two characters when the brackets
      // are cut off.
      if (line.back() != ']') {
        error_ = source + ":" + std::to_string(lineNo) + ": section header without ']'";
        return EINVAL;
      }
      section = settingsTrim(line.substr(1, line.size() - 2));
      bool known = false;
      for (const std::string& s : sections) known = known || settingsSameName(s, section);
      if (!known) sections.push_back(section);
      continue;
    }
    size_t eq = line.find('=');
    // Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c".
    std::string key = eq == std::string::npos ? std::string() : settingsTrim(line.substr(0, eq));
    if (key.empty()) {
      error_ = source + ":" + std::to_string(lineNo) + ": expected [section] or key=value";
      return EINVAL;
    }
    std::string value = settingsTrim(line.substr(eq + 1));
    // Quotes are removed after trimming, which lets a value keep spaces at its ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    bool known = false;
    for (const std::string& s : sections) known = known || settingsSameName(s, section);
    if (!known) sections.push_back(section);  // keys before any header: section ""
    bool replaced = false;
    for (Entry& e : entries)
      if (settingsSameName(e.section, section) && settingsSameName(e.key, key)) {
        // A repeated key takes the last value but keeps the position and spelling of its first
        // appearance.
        e.value = value;
        replaced = true;
        break;
      }
    if (!replaced) entries.push_back(Entry{section, key, value});
  }
  entries_.swap(entries);
  sections_.swap(sections);
  error_.clear();
  return 0;
}

// The pointer refers into entries_ and is valid only until the next successful parse.
const Settings::Entry* Settings::lookup(const std::string& section, const std::string& key) const {
  for (const Entry& e : entries_)
    if (settingsSameName(e.section, section) && settingsSameName(e.key, key)) return &e;
  return nullptr;
}

// When the key is absent, value is left as it was, so the caller can preset a default.
bool Settings::get(const std::string& section, const std::string& key, std::string& value) const {
  const Entry* e = lookup(section, key);
  if (e) value = e->value;
  return e != nullptr;
}

std::string Settings::get(const std::string& section, const std::string& key, const std::string& fallback) const {
  const Entry* e = lookup(section, key);
  return e ? e->value : fallback;
}

long Settings::getInt(const std::string& section, const std::string& key, long fallback) const {
  const Entry* e = lookup(section, key);
  if (!e || e->value.empty()) return fallback;
  // strtol reports overflow through errno alone and does not reset it on success, so an old error
  // must be cleared first.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(e->value.c_str(), &end, 10);
  // The whole value must be a decimal number that fits: "12x" gives the fallback, while "010"
  // gives 10.
  if (errno != 0 || *end != '\0') return fallback;
  return v;
}

std::vector<std::string> Settings::sections() const { return sections_; }

std::vector<std::string> Settings::keys(const std::string& section) const {
  std::vector<std::string> r;
  for (const Entry& e : entries_)
    if (settingsSameName(e.section, section)) r.push_back(e.key);
  return r;
}

}  // namespace os
