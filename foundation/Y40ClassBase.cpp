#include "foundation/Y40ClassBase.h"
