#pragma once
// A core header that reaches up: the layer check must refuse it.
#include <QString>
#include "widgets/ListFill.h"
