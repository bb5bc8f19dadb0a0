// Block files: binary files of 1024-word blocks with a 160-byte header,
// read and written through a shared cache of 40 block buffers, and the
// small table of operating-system files beneath them. Status codes are
// returned, never reported.
#pragma once

#include <cstdint>

constexpr int SM_BLK_WORDS = 1024;
constexpr int SM_BLK_HEADER_BYTES = 160;
constexpr int SM_BLK_VERSION = 1003;
constexpr int SM_BLK_MAX_FILES = 20;
constexpr int SM_BLK_CACHE_BUFFERS = 40;
constexpr int SM_OS_MAX_FILES = 10;

enum {
  SM_OS_STS_NO_SPACE = 8100001,
  SM_OS_STS_BAD_MODE = 8100002,
  SM_OS_STS_NOT_OPEN = 8100003,
  SM_OS_STS_NO_ENTRY = 8100004,
  SM_OS_STS_OPEN_FAILED = 8100005,
  SM_OS_STS_READ_FAILED = 8100006,
  SM_OS_STS_WRITE_FAILED = 8100007,
  SM_OS_STS_CLOSE_FAILED = 8100008,
  SM_BLK_STS_BAD_VERSION = 8101001,
  SM_BLK_STS_NEGATIVE_SEEK = 8101002,
  SM_BLK_STS_NOT_OPEN = 8101003,
  SM_BLK_STS_NO_ENTRY = 8101004
};

// Operating-system files. Letters: N new (created or truncated, read and
// write), O old with R and/or W. words: block size in words (8192 bytes
// when 0 or less). *size receives an existing file's byte length.
int SmOsFileOpen(const char* name, const char* letters, int words, int* index, long long* size);
// 0, -1 at the end of the file (nothing read), or a status.
int SmOsFileReadBlock(int index, int block, int words, void* buffer, int* bytesRead);
int SmOsFileWriteBlock(int index, int block, int words, const void* buffer);
// "D" or "d" among the letters deletes the file after closing it.
int SmOsFileClose(int index, const char* letters);
int SmOsFileName(int index, int size, char* buffer, int* length);

// Block files. Mode letters as for SmOsFileOpen, plus P to search the
// script path for an existing file.
int SmBlkOpen(const char* name, const char* letters, int* entry);
int SmBlkClose(int entry, const char* letters);
int SmBlkFlush(int entry);
// Positions are data byte offsets (0 is file byte 160).
int SmBlkTell(int entry, int* offset);
int SmBlkSeek(int entry, int offset);
int SmBlkMove(int entry, int bytes);
int SmBlkSkipWords(int entry, int n);
int SmBlkReadWords(int entry, int n, void* buffer);
int SmBlkWriteWords(int entry, int n, const void* buffer);
int SmBlkReadBytes(int entry, int n, void* buffer);
int SmBlkWriteBytes(int entry, int n, const void* buffer);
// Header fields for the client: kind (word 1), title (80 bytes), words 7-11.
int SmBlkSetInfo(int entry, int kind, const char* title, const std::int32_t* words);
// title: 80 bytes; creation and modification: 16 bytes each; words: 5.
int SmBlkGetInfo(int entry, int* kind, char* title, char* creation, char* modification, std::int32_t* words);
int SmBlkFileName(int entry, int size, char* buffer, int* length);
int SmBlkSetByteRounding(int entry, int flag);
// The cache buffer holding a block of the file; *data its 1024 words.
int SmBlkGetPage(int entry, int block, int* bufferIndex);
// The header word of an open entry (0 to 39); 0 for a closed entry.
std::int32_t SmBlkHeaderWord(int entry, int word);
