// OmnVOREL, the data-entry program.
#include "entry/app/qtStartup.h"

int main(int argc, char** argv) { return plox::RunOmnVorel(argc, argv); }
