// The window program. Everything from start-up to shutdown is in shell/app.cpp.
#include "shell/app/app.h"

int main(int argc, char** argv) { return quenor::ui::runProgram(argc, argv); }
