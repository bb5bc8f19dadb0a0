/*
 * Keeps the identity of the running program in fixed static buffers; name, release, version and
 * build start as *UNDEFINED*. Setters cut their text to the buffer, and getters hand out the
 * buffer itself, so a later set shows through a pointer fetched earlier. The copying variants
 * check no size: the target must have room for the text and its terminator, up to 76 bytes for the
 * release.
 */
#include "utilities/sys/app.h"

#include <cstring>

namespace {

char appName[51] = "*UNDEFINED*";
char appRelease[76] = "*UNDEFINED*";
char appVersion[51] = "*UNDEFINED*";
char appBuild[34] = "*UNDEFINED*";
int appOverride = 0;
int appPreRelease = 0;
char appProductName[512];

// Keeps at most cap - 1 characters and terminates them; null is stored as an empty text. With cap
// 51, a 60-character name keeps its first 50.
void appStore(char* dst, size_t cap, const char* src) {
  if (!src) src = "";
  size_t n = std::strlen(src);
  if (n > cap - 1) n = cap - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

void AppSetName(const char* name) { appStore(appName, sizeof appName, name); }
const char* AppGetName() { return appName; }
void AppCopyName(char* buffer) { std::strcpy(buffer, appName); }

void AppSetVersion(const char* release, const char* version) {
  appStore(appRelease, sizeof appRelease, release);
  appStore(appVersion, sizeof appVersion, version);
}
const char* AppGetRelease() { return appRelease; }
const char* AppGetVersion() { return appVersion; }
void AppCopyRelease(char* buffer) { std::strcpy(buffer, appRelease); }
void AppCopyVersion(char* buffer) { std::strcpy(buffer, appVersion); }

void AppSetBuild(const char* build) { appStore(appBuild, sizeof appBuild, build); }
const char* AppGetBuild() { return appBuild; }
void AppCopyBuild(char* buffer) { std::strcpy(buffer, appBuild); }

void AppSetPreRelease(int flag) { appPreRelease = flag; }
int AppGetPreRelease() { return appPreRelease; }
int AppIsPreRelease() { return appPreRelease != 0 ? 1 : 0; }

void AppSetOverride(int flag) { appOverride = flag; }

// The comparison is case-sensitive, and the initial *UNDEFINED* counts as another edition until
// AppSetName has run.
int AppIsOtherEdition() { return std::strcmp(appName, "Quillmonte") == 0 ? 0 : 1; }

const char* AppGetProductName() {
  // Rebuilt in the shared buffer on each call, so a changed pre-release flag shows from the next
  // call on.
  std::strcpy(appProductName, "Korvin 2008r2");
  if (appPreRelease) std::strcat(appProductName, " Pre-Release ");
  return appProductName;
}
void AppCopyProductName(char* buffer) { std::strcpy(buffer, AppGetProductName()); }
const char* AppGetCompanyName() { return "TKV.Software"; }
