#include "platform/portable/command_tail.h"

#include <utility>

#include "platform/system.h"

namespace {

std::string kept_tail;

}  // namespace

void command_tail_keep(std::string tail)
{
    kept_tail = std::move(tail);
}

std::string sys_command_tail()
{
    return kept_tail;
}
