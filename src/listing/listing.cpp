#include "listing/listing.h"

#include "state/state.h"

namespace velmot {

void SET_LIST_POI() { G.LIST_INST[G.INSTRUC] = G.LIST_CTRL ? G.LIST_OLD : G.LIST_POI; }

void WR_LIST() {}

}  // namespace velmot
