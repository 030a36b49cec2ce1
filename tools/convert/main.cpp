// qelcorvane-convert: the conversion core on the command line.

#include "tools/convert/command_line.h"

int main(int argc, char** argv)
{
    return RunCommandLine(argc, argv);
}
