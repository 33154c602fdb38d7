/*
 * Hands the command line to run_application, whose result becomes the exit status.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return tarvek::app::run_application(argc, argv); }
