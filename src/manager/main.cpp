/*
 * Hands the command line to run_brendox through run_program, whose answer becomes the exit code.
 */
#include "manager/batch.h"
#include "platform/program.h"

int main(int argc, char** argv) { return quorvel::run_program(argc, argv, quorvel::run_brendox); }
