// ztnv7_printer: the print manager program the main program starts to lay
// out and print one image. See printManagerStartup.h for its command line.

#include "printManagerStartup.h"

int main(int argc, char* argv[])
{
    return runPrintManager(argc, argv);
}
