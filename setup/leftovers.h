// What writers that were stopped left beside the files of an installation,
// taken by one rule by the uninstall and by an install over an
// installation: a writer's file that nobody writes any more goes, another
// user's stays and is told.
#ifndef VEXLAR_SETUP_LEFTOVERS_H
#define VEXLAR_SETUP_LEFTOVERS_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vx_setup {

// An entry (relative to the prefix, "." for the prefix) as the messages
// show it.
std::string shown_entry(const std::string &prefix, const std::string &relative);

// Tell that something stays because the system refused what (such as
// "Cannot remove"), with the system's reason.
void tell_kept(const char *what, const std::string &shown, int error);

// Tell that another user's file (shown) stays where a writer of the
// installation would have put its own.
void tell_others(const std::string &shown);

// A path of the entry name in the folder open as folder that the system
// resolves through that descriptor: what is done there reaches the folder
// that was opened, wherever a link has taken its name since.
std::string through(int folder, const std::string &name);

class Leftovers {
public:
    // What an install which was stopped while it wrote the file name (in
    // the folder open as holder; relative is its path below prefix) left:
    // the file under its temporary name, and any under the writer's own
    // names, which it has before it takes the temporary name (or for good,
    // where that name is blocked). Each goes once no writer holds it. True
    // when one stays, told: another user than the installer of the file
    // beside it (installer) owns it, a running install writes it, or the
    // system refuses. *others_at_temp (when given) tells whether another
    // user's file holds the temporary name itself, whose place a writer of
    // name would take.
    bool kept(const std::string &prefix, int holder, const std::string &name, const std::string &relative,
              uid_t installer, bool *others_at_temp = nullptr);

private:
    bool temp_kept(const std::string &prefix, int holder, const std::string &name, const std::string &temp,
                   const std::string &shown_as, uid_t installer, bool *others_at_temp);
    bool own_kept(const std::string &prefix, int holder, const std::string &own, const std::string &shown_as,
                  uid_t installer);
    const std::vector<std::string> &own_names_in(int holder, const std::string &folder);
    // The writers' own names of unfinished files in each folder (relative,
    // with its "/") that was listed: what lies there, once for all the
    // files of the folder.
    std::map<std::string, std::vector<std::string>> own_names_;
};

} // namespace vx_setup

#endif
