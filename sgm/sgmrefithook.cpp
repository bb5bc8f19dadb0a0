#include "sgm/sgmrefithook.h"

namespace {
SgmSmartRefitFn g_smartRefit = nullptr;
}  // namespace

void SgmSetSmartRefitHook(SgmSmartRefitFn fn) { g_smartRefit = fn; }

SgmSmartRefitFn SgmSmartRefitHook() { return g_smartRefit; }
