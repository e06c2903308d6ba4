// VOREL200, the batch converter.
#include "converter/app/qtStartup.h"

int main(int argc, char** argv) { return plox::vorel200::RunVorel200(argc, argv); }
