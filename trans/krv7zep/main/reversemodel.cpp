#include "trans/krv7zep/main/reversemodel.h"

std::unique_ptr<CZepReverseModel> zepNewReverseModel() { return nullptr; }
