// What the POSIX backends need of each other beyond the public headers.
#pragma once

#include <string>
#include <type_traits>

// The one ASCII case fold of the POSIX backends: A-Z to a-z, every other
// byte left as it is.
char ascii_lower(char c);
std::string ascii_lower(std::string text);

// Names compared as the file system of Windows compares them: a-z equal to
// A-Z, every other byte only to itself.
bool same_name_case_blind(const std::string& a, const std::string& b);

// Calls visit(directory, name) for each entry of the directory at path,
// directory being a descriptor for it, until visit returns true; false when
// it cannot be read. On Linux the names are read into the stack, so that a
// look through a directory allocates nothing.
bool visit_entries(const char* path, bool (*visit)(int directory, const char* name, void* context),
                   void* context);
template <typename Visit>
bool visit_entries(const char* path, Visit&& visit)
{
    return visit_entries(
        path,
        [](int directory, const char* name, void* context) {
            return (*static_cast<std::remove_reference_t<Visit>*>(context))(directory, name);
        },
        &visit);
}

// The entry of a directory that matches name without regard to letter case,
// as a path to open; empty when none. A plain file is a regular file whose
// name does not start with a dot. Names are UTF-8, as the file system holds
// them.
enum class EntryKind { any, plain_file, plain_executable };
std::string find_entry_case_blind(const std::string& path, EntryKind kind);

// The path by which to open or create a file named in the ANSI code page:
// an existing entry of that name in any letter case, else the name itself.
std::string resolve_path(const std::string& name);

struct stat;

// The kernel's rule for links in shared directories (fs.protected_symlinks),
// kept whatever the system's setting: in a sticky directory that everyone
// may write, a link is followed only when it belongs to the user running or
// to the directory's owner.
bool link_refused_in(const struct stat& directory, const struct stat& link);

// Whether someone other than the user running (or root) could change the
// file or directory: it belongs to another user, or another user's group or
// everyone may write it.
bool writable_by_others(const struct stat& info);

// A phrase for a file's or directory's owner: "user 65534".
std::string owner_phrase(const struct stat& info);

// Whether path (followed, if a link) is a regular file this user may run.
bool executable_file(const std::string& path);
