#pragma once
// Plugin fixtures built in code.
