// Application identity: process-wide name, release, version and build
// texts, pre-release flag, and the product and company names.
#pragma once

void AppSetName(const char* name);  // at most 50 characters kept
const char* AppGetName();
void AppCopyName(char* buffer);

void AppSetVersion(const char* release, const char* version);  // 75 and 50 kept
const char* AppGetRelease();
const char* AppGetVersion();
void AppCopyRelease(char* buffer);
void AppCopyVersion(char* buffer);

void AppSetBuild(const char* build);  // at most 33 characters kept
const char* AppGetBuild();
void AppCopyBuild(char* buffer);

void AppSetPreRelease(int flag);
int AppGetPreRelease();
int AppIsPreRelease();

void AppSetOverride(int flag);

// 0 when the application name is exactly "Quillmonte", else 1.
int AppIsOtherEdition();

const char* AppGetProductName();
void AppCopyProductName(char* buffer);
const char* AppGetCompanyName();
