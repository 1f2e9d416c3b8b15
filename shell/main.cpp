// The desktop program qinghe.
#include "shell/app.h"

int main(int argc, char** argv) { return qinghe::RunProgram(argc, argv); }
