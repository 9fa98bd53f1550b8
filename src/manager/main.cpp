#include "lib/platform/program.h"
#include "manager/batch.h"

int main(int argc, char** argv) { return quorvel::run_program(argc, argv, quorvel::run_brendox); }
