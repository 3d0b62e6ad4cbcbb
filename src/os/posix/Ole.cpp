#include "os/Ole.h"

namespace os {
namespace {
int initializations = 0;
}

HRESULT OleInitialize(void*) {
  ++initializations;
  return initializations == 1 ? 0 : 1;  // S_OK, then S_FALSE as the counted repeats
}

void OleUninitialize() {
  if (initializations > 0) --initializations;
}

}  // namespace os
