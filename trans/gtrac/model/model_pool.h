// The pool of small blocks that the neutral model's nodes and elements are made in.
#pragma once

#include "utilities/memory/sizedpool.h"

SizedPool& gtracModelPool();
