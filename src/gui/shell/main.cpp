/*
 * Passes the command line to run_application and returns its result as the exit code.
 */
#include "shell/startup.h"

int main(int argc, char** argv) { return tarvek::shell::run_application(argc, argv); }
