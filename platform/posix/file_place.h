// The way to a file on POSIX: from the current directory to the directory
// that holds it, through links one step at a time and by the rules for
// links in shared directories, so that a file is replaced or created only
// where the user meant it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// The directory that holds a file and the file's name in it, reached from
// the current directory by following links one step at a time, each by the
// descriptor of the directory it stands in, never by a path resolved again.
struct Place {
    int directory = -1;  // owned
    std::string directory_shown;  // that directory as a path, for reasons (utf8_shown)
    std::string base;
    bool exists = false;
    struct stat info {};  // the file itself, not followed
    std::vector<std::pair<struct stat, std::string>> steps;  // every entry on the way

    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place()
    {
        if (directory >= 0)
            ::close(directory);
    }
};

// Follows path to the file it names (shown is its name in reasons). A link
// that the kernel's rule for shared directories would refuse is refused here
// too, whatever the system's setting; a link to nothing is refused, so that
// no file is created where a link points.
bool find_place(const std::string& shown, const std::string& path, Place& place,
                std::string& reason);

// A sentence for a failure to create or replace an entry of the place's
// directory, naming that directory when it is not the current one.
std::string place_reason(const Place& place, int error);
