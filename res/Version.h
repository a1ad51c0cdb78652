#pragma once
// The one place where the program's version is written.
#define TARVIK_VERSION_MAJOR 1
#define TARVIK_VERSION_MINOR 0
#define TARVIK_VERSION_PATCH 0
#define TARVIK_VERSION_TEXT "1.0.0"
