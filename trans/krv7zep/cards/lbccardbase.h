// Bases of the load and boundary-condition cards.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepBaseLbcCard : public CZepCard {};

// Loads and boundary conditions at nodes.
class CZepNodalLbcCard : public CZepBaseLbcCard {};

// Loads on elements.
class CZepElmLbcCard : public CZepNodalLbcCard {};
