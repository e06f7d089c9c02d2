#pragma once
// Helpers the program's composite controls share.
#include "ui/Containers.h"

namespace editors {

// Builds `skin` with the container's manager and moves the children of its
// root into the container (an editor whose page skin names it without its
// controls). False when the skin cannot be built.
bool AddChildrenFromSkin(ui::CContainerUI& into, const char* skin);

}  // namespace editors
