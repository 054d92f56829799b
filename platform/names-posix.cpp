// Case-blind file names on file systems that tell letter case apart.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "codepage.h"
#include "terminal-posix.h"

namespace {

char fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool same_name_case_blind(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::string find_entry_case_blind(const std::string& path, EntryKind kind)
{
    std::size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        return {};
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return {};
    std::string found;
    // An exact match wins over one that differs in letter case.
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!same_name_case_blind(name, base))
            continue;
        std::string candidate = directory + name;
        struct stat info {};
        if (kind != EntryKind::any &&
            (name[0] == '.' || stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
            continue;
        if (kind == EntryKind::plain_executable && access(candidate.c_str(), X_OK) != 0)
            continue;
        if (name == base) {
            found = candidate;
            break;
        }
        if (found.empty())
            found = candidate;
    }
    closedir(dir);
    return found;
}

std::string resolve_path(const std::string& name)
{
    std::string path = cp1252_to_utf8(name);
    std::string existing = find_entry_case_blind(path, EntryKind::any);
    return existing.empty() ? path : existing;
}
