#include "support/nif_builder.h"
