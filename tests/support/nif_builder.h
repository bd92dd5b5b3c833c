#pragma once
// NIF mesh fixtures built in code.
