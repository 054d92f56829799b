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

// The same for the directory at path from the directory from (a descriptor,
// which may be one opened only to walk from).
bool visit_entries_at(int from, const char* path,
                      bool (*visit)(int directory, const char* name, void* context),
                      void* context);
template <typename Visit>
bool visit_entries_at(int from, const char* path, Visit&& visit)
{
    return visit_entries_at(
        from, path,
        [](int directory, const char* name, void* context) {
            return (*static_cast<std::remove_reference_t<Visit>*>(context))(directory, name);
        },
        &visit);
}

// The entry of a directory that matches name without regard to letter case,
// as a path to open; empty when none. A plain file is a regular file whose
// name does not start with a dot. Names are bytes, as the file system holds
// them.
enum class EntryKind { any, plain_file, plain_executable };
std::string find_entry_case_blind(const std::string& path, EntryKind kind);

// The path by which to open or create the file name: an existing entry of
// that name in any letter case, else the name itself.
std::string resolve_path(const std::string& name);

struct stat;

// Whether a link is not followed on another user's say: it belongs neither
// to the user running nor to root, and the directory it stands in is another
// user's or others may write in it (the rule for the encoder too). Stricter
// than the kernel's fs.protected_symlinks, and kept whatever its setting.
bool link_refused_in(const struct stat& directory, const struct stat& link);

// The kernel's rule for files in shared directories (fs.protected_regular),
// kept for root as well, whom the sticky bit does not stop: in a sticky
// directory that others may write, another user's file is not replaced
// unless it is the directory owner's.
bool replacement_refused_in(const struct stat& directory, const struct stat& file);

// Whether someone other than the user running (or root) could change the
// file or directory: it belongs to another user, or another user's group or
// everyone may write it.
bool writable_by_others(const struct stat& info);

// A phrase for a file's or directory's owner: "user 65534".
std::string owner_phrase(const struct stat& info);

// Why others may write in a directory (writable_by_others), as a phrase:
// "a directory that everyone may write", "a directory of user 65534".
std::string directory_phrase(const struct stat& directory);

// Whether path (followed, if a link) is a regular file this user may run.
bool executable_file(const std::string& path);
