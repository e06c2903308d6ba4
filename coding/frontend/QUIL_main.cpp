// QUIL, the coding front end.
#include "coding/frontend/qtQuilStartup.h"

int main(int argc, char** argv) { return plox::quil::RunQuil(argc, argv); }
