#pragma once
// The one place where the program's version is written.
#define TARVIK_VERSION_MAJOR 1
#define TARVIK_VERSION_MINOR 0
#define TARVIK_VERSION_PATCH 0
#define TARVIK_VERSION_TEXT "1.0.0"
// As the version resource gives the file version: four numbers.
#define TARVIK_VERSION_NUMBERS "1.0.0.0"
