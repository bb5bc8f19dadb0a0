/*
 * Produces the header cards from the file name, the clock, the host and the current parameter set.
 * The identification cards take a number out of the file name, while writeJobInformation first
 * collects its texts and then writes them in card order. Host texts pass through 20-character
 * buffers and hostInformation, which brings them to one width so that the columns line up. The
 * integer width is state kept in the stream and changed by the blank fields, so the IDENT, DATE
 * and TEXT cards set it to 8 again before their numbers.
 */
#include "trans/krv7zep/writer/headerwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/cards/tdloadcard.h"
#include "trans/krv7zep/common/version.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/analysisset.h"

namespace {

// Room for 19 characters and the null; headerCopy cuts longer texts, so each buffer passed to it
// must be at least this large.
constexpr int kHeaderHostBuffer = 20;
constexpr int kHeaderPlbSize = 36;
constexpr int kHeaderDescriptionSize = 10000;

// k blanks through the stream's blank field at integer width k.
void headerBlanks(zepstream& s, int k) {
  s.setIntWidth(k);
  s << zepstream::blanks;
}

// Copies at most 19 characters into a 20-character buffer.
void headerCopy(char* out, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(kHeaderHostBuffer - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void headerIdentCard(zepstream& stream, int number) {
  stream.setIntWidth(8);
  stream << "IDENT   " << 1.0 << static_cast<double>(number) << 3.0 << 0.0 << '\n';
}

}  // namespace

void writeIdent(zepstream& stream, const char* femFileName) {
  if (!femFileName) return;
  const int length = static_cast<int>(std::strlen(femFileName));
  int number = 0;
  int scale = 1;
  // Starts at the last character before a four-character extension and adds digits from the units
  // upward: "JOBT12.FEM" gives 2, then 12, and stops at the T. A name without digits there, or
  // shorter than five characters, gives 0.
  for (int i = length - 5; i >= 0; --i) {
    const char c = femFileName[i];
    if (c < '0' || c > '9') break;
    number += (c - '0') * scale;
    scale *= 10;
  }
  headerIdentCard(stream, number);
}

void writeIdentAfterT(zepstream& stream, const char* femFileName) {
  if (!femFileName) return;
  const std::string name(femFileName);
  const size_t t = name.rfind('T');
  int number = 0;
  if (t != std::string::npos && name.size() >= 4) {
    const size_t end = name.size() - 4;
    // Reads forward from the T, so "JOBT1A2.FEM" gives 1 here, where writeIdent gives 2. If the
    // last T lies in the extension or directly before it, the number stays 0.
    if (t + 1 < end) number = std::atoi(name.substr(t + 1, end - t - 1).c_str());
  }
  headerIdentCard(stream, number);
}

int operatingSystemName(char* out) {
  const os::OsVersion v = os::osVersion();
  // Without a system name the text comes from the OS environment variable, and from "Unknown" when
  // that is empty too.
  if (v.sysname.empty()) {
    std::string text = "Unknown";
    const std::string env = os::getEnv("OS");
    if (!env.empty()) text = env.substr(0, 99);
    headerCopy(out, text);
    return 0;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d.%d", v.sysname.c_str(), v.major, v.minor);
  headerCopy(out, buf);
  return 0;
}

int computerName(char* out) {
  headerCopy(out, os::computerName());
  return 0;
}

int userName(char* out) {
  const std::string name = os::userName();
  if (name.empty()) {
    headerCopy(out, "Unknown");
    return 1;
  }
  headerCopy(out, name);
  return 0;
}

int accountName(char* out) {
  const char* account = std::getenv("ACCOUNT");
  headerCopy(out, account ? std::string(account).substr(0, 199) : std::string());
  return 0;
}

int hostInformation(const char* key, char* out, int width) {
  if (!key || !out || width < 0) return -1;
  char source[kHeaderHostBuffer] = {};
  if (std::strcmp(key, "COMPUTER") == 0)
    operatingSystemName(source);
  else if (std::strcmp(key, "INSTALLATION") == 0)
    computerName(source);
  else if (std::strcmp(key, "USER") == 0)
    userName(source);
  else if (std::strcmp(key, "ACCOUNT") == 0)
    accountName(source);
  else
    return -1;
  // Cuts or pads to exactly width characters: at width 18, "Unknown" is followed by 11 blanks, and
  // a 19-character text loses its last one. The null goes to out[width], hence the room for width
  // + 1.
  const int n = std::min(static_cast<int>(std::strlen(source)), width);
  std::memcpy(out, source, static_cast<size_t>(n));
  std::fill(out + n, out + width, ' ');
  out[width] = '\0';
  return 0;
}

void writeJobInformation(const char* jobName, zepstream& stream) {
  const char* job = jobName ? jobName : "";
  GTraC::ParamSet* params = paramSetStore().current();

  // Calendar text "Www Mmm dd hh:mm:ss yyyy".
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char calendar[32] = {};
  std::strftime(calendar, sizeof calendar, "%a %b %e %H:%M:%S %Y", &local);
  const std::string cal(calendar);
  const size_t colon = cal.find(':');
  // The pieces are cut by position, which relies on three-letter day and month names: day at 8,
  // month at 4, the last two digits of the year at 22. The time is the 8 characters that start two
  // before the first colon.
  const std::string timeText = colon != std::string::npos && colon >= 2 ? cal.substr(colon - 2, 8) : "";
  std::string dateText = cal.substr(8, 2) + "-" + cal.substr(4, 3) + "-" + cal.substr(22, 2);
  // %e pads a one-digit day with a blank, so " 5" becomes "05".
  if (dateText[0] == ' ') dateText[0] = '0';

  char computer[kHeaderHostBuffer] = {}, installation[kHeaderHostBuffer] = {};
  char user[kHeaderHostBuffer] = {}, account[kHeaderHostBuffer] = {};
  hostInformation("COMPUTER", computer, 18);
  hostInformation("INSTALLATION", installation, 18);
  hostInformation("USER", user, 18);
  hostInformation("ACCOUNT", account, 18);

  char plb[kHeaderPlbSize] = "2008r2";
  char value[256] = {};
  if (params && params->getString("ZEPRA_PLB_VERSION", value)) {
    std::strncpy(plb, value, kHeaderPlbSize - 1);
    // strncpy adds no null when the value fills the room, so it is set here; at most 35 characters
    // of the parameter are kept.
    plb[kHeaderPlbSize - 1] = '\0';
  }

  stream.setIntWidth(8);
  // The 5.0 matches the five text lines that follow: the date line, two program lines, the
  // computer line and the user line.
  stream << "DATE    " << 1.0 << 0.0 << 5.0 << 72.0 << '\n';
  headerBlanks(stream, 8);
  stream << "DATE:   ";
  headerBlanks(stream, 2);
  stream << dateText.c_str();
  headerBlanks(stream, 11);
  stream << "TIME:   ";
  headerBlanks(stream, 6);
  stream << timeText.c_str() << '\n';
  headerBlanks(stream, 8);
  stream << "PROGRAM:";
  headerBlanks(stream, 2);
  stream << "krv7zep             "
         << "VERSION:";
  headerBlanks(stream, 6);
  stream << versionNumber() << '\n';
  headerBlanks(stream, 8);
  stream << "PROGRAM:";
  headerBlanks(stream, 2);
  stream << "zepra.plb           "
         << "VERSION:";
  headerBlanks(stream, 6);
  stream << plb << '\n';
  stream.setIntWidth(20);
  stream << "        COMPUTER: " << computer << "  INSTALLATION: " << installation << '\n';
  stream << "        USER:     " << user << "  ACCOUNT:      " << account << '\n';

  // TEXT card: legend of the load-case numbers after the job's description.
  std::string description = params ? params->description().std() : std::string();
  if (description.size() > static_cast<size_t>(kHeaderDescriptionSize - 1))
    description.resize(kHeaderDescriptionSize - 1);
  infoStream << "Text record [" << job << "] = (" << description.c_str() << ")" << std::endl;

  int combinations = 0;
  if (params && !params->getInteger("NUM_LOAD_COMBINATIONS", combinations)) combinations = 0;
  // The count sizes a vector below, so a negative value must not get through.
  combinations = std::max(0, WriterParameterCounts(params).take("NUM_LOAD_COMBINATIONS", combinations));
  const int length = static_cast<int>(description.size());
  const int pieces = length / 64 + (length % 64 != 0 ? 1 : 0);
  // The legend title takes one line, and without combinations the default case takes another. A
  // description of 130 characters has 3 pieces, giving 5 lines without combinations and 6 with
  // two. Any change to the lines written below must be matched here.
  const int lines = combinations == 0 ? pieces + 2 : pieces + combinations + 1;
  // One character replaces another, so the piece count above still holds, and no piece breaks into
  // two lines.
  std::replace(description.begin(), description.end(), '\n', ' ');

  stream.setIntWidth(8);
  stream << "TEXT    " << 2.0 << 0.0 << static_cast<double>(lines) << 72.0 << '\n';
  headerBlanks(stream, 8);
  stream << "LLC NUMBERS CORRESPONDING TO LOADCASES AND LOADCOMBS:" << '\n';
  for (int j = 0; j < pieces; ++j) {
    headerBlanks(stream, 8);
    stream << description.substr(static_cast<size_t>(64 * j), 64) << '\n';
  }
  if (combinations == 0) {
    headerBlanks(stream, 8);
    stream << "CASE LLC     " << 1 << "  = "
           << "Default" << '\n';
    return;
  }
  std::vector<std::string> names(static_cast<size_t>(combinations));
  for (int k = 1; k <= combinations; ++k) {
    char key[32];
    std::snprintf(key, sizeof key, "LOAD_COMBINATION_%d", k);
    char name[256] = {};
    // A missing entry ends the routine here, before any TDLOAD card; the names are collected first
    // and the cards written only after the whole legend.
    if (!params->getString(key, name)) {
      errorStream << "Failed to find " << key << " entry" << std::endl;
      return;
    }
    names[static_cast<size_t>(k - 1)] = name;
    headerBlanks(stream, 8);
    stream << "CASE LLC     " << k << "  = " << name << '\n';
  }
  CZepTDLOADCard card;
  for (int l = 0; l < combinations; ++l) {
    // An unnamed combination gets no card but keeps its number, so the TDLOAD numbers agree with
    // the CASE LLC lines.
    if (names[static_cast<size_t>(l)].empty()) continue;
    card.set(l + 1, names[static_cast<size_t>(l)].c_str(), "");
    card.write(stream);
  }
}
