// What the save dialog of the viewer still asks of the core: the screen's
// document and its save.
#pragma once

#include "tabiro/core/document.h"
#include "tabiro/core/screens.h"
