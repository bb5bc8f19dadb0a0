// The whole container and string library.
#pragma once

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwerr.h"
#include "platform/rw/rwhash.h"
#include "platform/rw/rwordvec.h"
#include "platform/rw/rwregexp.h"
#include "platform/rw/rwslist.h"
#include "platform/rw/rwsortvec.h"
#include "platform/rw/rwtokenizer.h"
#include "platform/rw/rwvector.h"
