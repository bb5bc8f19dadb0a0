// Number arrays of an instance read in place, without a copy of their bytes.
#pragma once

#include <cstddef>

#include "platform/kdb/kdb_engine.h"

// The stored bytes of number array a of instance h (elements of the attribute's element kind, in
// native layout): null and 0 for an absent or empty array. The bytes stay valid until the handle
// moves on or the database next changes.
KdbResult kdbViewNumbers(const InstanceHandle& h, const Attribute& a, const void*& data, std::size_t& bytes);
