// Checked database files: every page of a model database carries, in the bytes that SQLite reserves
// at its end, the database's salt and a checksum of the page bound to that salt and to the page's
// number. The layer under SQLite that fills them in on each write and checks them on each read is
// the process's default VFS, so that every connection of the process keeps them; a file that
// carries none (reserved bytes and application id not those of a checked file) is read and
// written as it is.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

// Bytes reserved at the end of each page: the salt the page was written with, the salt the file was
// made with (page 1; zero elsewhere), then the checksum of the page up to it. A file gets a salt of
// its own at its first open for writing: the copies of one file, once written, no longer take each
// other's pages.
constexpr int kKdbSumReserve = 24;
// The application id of the header of a checked file.
constexpr std::uint32_t kKdbSumAppId = 0x4B445331u;

// Registers the checking VFS as the process's default (once; SQLite's allocator is set up first).
void kdbSumVfsStart();

// The first damage that the checks found in the main file of `db`: the page and what is wrong.
struct KdbSumDamage {
  std::int64_t page = 0;  // 0: none
  const char* what = "";
};
KdbSumDamage kdbSumVfsDamage(sqlite3* db);

// Checks every page of the main file of `db` (the caller holds a lock on it). The damage found (page
// 0 when every page is whole); `checked` tells whether the file carries checksums at all.
KdbSumDamage kdbSumVfsCheckAll(sqlite3* db, bool* checked);

// The word and the checksums are no seal: a writer that knows how they are made (they carry no
// secret) can write any rows, checksums and word that pass. They guard against damage to the file
// and against writers that do not know them (another program, the sqlite3 library under another
// VFS, a connection of this process that did not run the engine's checks), not against a writer
// that sets out to forge them; such a writer is outside what the checks promise.
//
// Whether the last check of every page of the main file of `db`, in the lock still held, found
// page 1 vouching for the pages the file holds: the engine's checks of digest `checks` passed on
// them and no other writer wrote the file since. A word made under another set of checks is none.
bool kdbSumVfsVouched(sqlite3* db, std::uint64_t checks);

// The engine vouches for the pages the connection of `db` writes from now on, as long as no other
// connection writes the file, having run the checks of digest `checks` (it calls this once the
// open's checks passed, under the lock they ran in).
void kdbSumVfsVouch(sqlite3* db, std::uint64_t checks);

// The engine no longer vouches for what the connection of `db` writes, in this session: the pages it
// writes from now on, page 1 among them, carry no word (it calls this when it wrote what its checks
// at an open would refuse).
void kdbSumVfsUnvouch(sqlite3* db);

// The pages that the last check of every page of the main file of `db` found to be leaves of a
// B-tree holding no cell, in ascending order (null when no such check was made).
const std::vector<std::int64_t>* kdbSumVfsEmptyLeaves(sqlite3* db);

// Gives the main file of `db` a salt of its own when it still has the one it was made with: the
// pages written from now on carry it (the caller is about to write the file).
void kdbSumVfsOwnSalt(sqlite3* db);
