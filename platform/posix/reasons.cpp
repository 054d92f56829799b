#include "platform/posix/reasons.h"

#include <cerrno>
#include <cstring>

std::string cause_of(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "permission is denied";
    case EROFS: return "the disk is read-only";
    case ENOSPC: return "the disk is full";
#ifdef EDQUOT
    case EDQUOT: return "the disk quota is used up";
#endif
    case EFBIG: return "the file would be too large";
    case ENOENT: return "it does not exist";
    case ENOTDIR: return "a part of its path is not a directory";
    case EISDIR: return "it is a directory";
    case ELOOP: return "it is a link";
    case EEXIST: return "something else of that name is there";
    case EWOULDBLOCK: return "it is held open by another program";
    case EBUSY:
    case ETXTBSY: return "it is in use";
    case ENOEXEC: return "it is not a program this system can run";
    case EIO: return "the disk reported an error";
    case ENAMETOOLONG: return "its name is too long";
    case ENOMEM: return "there is not enough memory";
    case EMFILE:
    case ENFILE: return "too many files are open";
    default: return std::strerror(error);
    }
}

std::string directory_reason(int error)
{
    if (error == EACCES || error == EPERM || error == EROFS)
        return "The directory cannot be written: " + cause_of(error);
    return sentence(cause_of(error));
}
