#include "support/plugin_builder.h"
