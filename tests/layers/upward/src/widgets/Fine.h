#pragma once
// A widget header that includes only layers below it.
#include "core/ByteCursor.h"
#include "platform/DialogGate.h"
