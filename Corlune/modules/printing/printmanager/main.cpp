// ztnv7_printer: the print manager program the main program starts to lay
// out and print one image. See printManagerStartup.h for its command line.

#include "printManagerStartup.h"

#include <storageLocation/processStart.h>

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("ztnv7_printer"))
        return 2;
    return runPrintManager(argc, argv);
}
