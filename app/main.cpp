#include "platform/console.h"
#include "platform/system.h"
#include "run.h"

int main(int argc, char** argv)
{
    sys_start(argc, argv);
    con_start();
    sys_end(static_cast<uint32_t>(run()));
}
