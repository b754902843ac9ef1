/*
 * Writes the desktop menu entries in two stages. compose_group_commands puts the wanted group and
 * items into one block of bracketed text commands, and run_group_commands parses that block and
 * installs the menu files it asks for. The block has no escapes inside its quotes, so a prefix
 * that would break them is turned down before anything is composed. create_program_group joins the
 * two stages and leaves a failure in run.group_failed, not in its return value.
 */
#include "setup/setup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace vx_setup {

namespace {

struct MenuItem {
    const char *file; // relative to the prefix: what the entry opens
    const char *title;
    // Goes last into the AddItem command, unquoted; run_group_commands counts it but does not use
    // it.
    int icon;
};

// The title also names the entry's file in lower case, "Readme" giving vexlar-readme.desktop, so
// titles must differ in more than case or the later item is skipped.
const MenuItem kItems[] = {
    {"share/doc/vexlar/examples", "Examples", 0},
    {"share/doc/vexlar/README.md", "Readme", 0},
    {"share/doc/vexlar/gallery/index.html", "Overview", 0},
};
constexpr const char *kIcon = "vexlar48.png";

// A value for the Exec key: a quoted argument, with the characters that
// the quoting and the key's own escapes treat specially escaped.
std::string exec_argument(const std::string &path)
{
    std::string out = "\"";
    for (char c : path) {
        // A "$" comes out as two backslashes and "$": reading the key's value turns the two into
        // one, which the quoting then uses up.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
        // A single "%" would start a field code of the Exec key, so "50%" is written "50%%".
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

std::string lower(const std::string &s)
{
    std::string out = s;
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The quoted arguments of one command "[Name(a,b,...)]" from *at on.
bool parse_command(const char *&at, std::string *name, std::vector<std::string> *args)
{
    // at moves on only after the whole command was accepted. "[ShowGroup(1)]" gives the name
    // ShowGroup and the one argument "1".
    if (*at != '[') return false;
    const char *open = std::strchr(at, '(');
    if (open == nullptr) return false;
    name->assign(at + 1, open);
    args->clear();
    const char *p = open + 1;
    while (*p != ')') {
        std::string arg;
        // Inside quotes, commas and brackets are plain text up to the next quote.
        if (*p == '"') {
            const char *end = std::strchr(p + 1, '"');
            if (end == nullptr) return false;
            arg.assign(p + 1, end);
            p = end + 1;
        } else {
            while (*p != '\0' && *p != ',' && *p != ')') arg += *p++;
        }
        args->push_back(arg);
        if (*p == ',') ++p;
        else if (*p != ')') return false;
    }
    if (p[1] != ']') return false;
    at = p + 2;
    return true;
}

} // namespace

bool compose_group_commands(Run &run, const char *group, char *block)
{
    // A quote would end the argument early, and a line break would start a new line in the files
    // that hold the path.
    if (std::strpbrk(run.install_dir, "\"\n\r") != nullptr) return false;
    char name[9];
    copy_bounded(name, group, 8);
    char command[kPathBound + 1];
    copy_bounded(command, "[CreateGroup(\"", kPathBound);
    append_bounded(command, name, kPathBound);
    append_bounded(command, "\",\"", kPathBound);
    append_bounded(command, run.install_dir, kPathBound);
    append_bounded(command, "/vexlar\")]", kPathBound);
    copy_bounded(block, command, kCommandBlock - 1);
    const int items = static_cast<int>(sizeof kItems / sizeof kItems[0]) + run.extra_items;
    for (int i = 0; i < items; ++i) {
        // With two extra items the index runs from 0 to 4 and takes items 0, 1, 2, 0, 1;
        // run_group_commands drops the repeats.
        const MenuItem &item = kItems[i % (sizeof kItems / sizeof kItems[0])];
        char icon[16];
        std::snprintf(icon, sizeof icon, ",%d)]", item.icon);
        copy_bounded(command, "[AddItem(\"", kPathBound);
        append_bounded(command, run.install_dir, kPathBound);
        append_bounded(command, "/", kPathBound);
        append_bounded(command, item.file, kPathBound);
        append_bounded(command, "\",\"", kPathBound);
        append_bounded(command, item.title, kPathBound);
        append_bounded(command, "\",\"", kPathBound);
        append_bounded(command, kIcon, kPathBound);
        append_bounded(command, "\"", kPathBound);
        append_bounded(command, icon, kPathBound);
        // A command goes in whole or not at all, as a cut one would fail to parse and stop those
        // after it. Later, shorter items are still tried.
        if (std::strlen(command) + std::strlen(block) < static_cast<std::size_t>(kCommandLimit)) {
            append_bounded(block, command, kCommandBlock - 1);
        } else {
            show_message(run, "<<<< Not enough memory to add item", "VEXLAR Setup");
        }
    }
    append_bounded(block, "[ShowGroup(1)]", kCommandBlock - 1);
    return true;
}

bool run_group_commands(Run &run, const char *block)
{
    const std::string prefix = run.install_dir;
    const std::string icon_dir = prefix + "/share/vexlar/icons/";
    std::string group, group_file;
    // A file that cannot be written makes the result false, but the remaining commands still run;
    // a malformed command ends the loop at once.
    bool ok = true;
    auto write = [&](const std::string &relative, const std::string &text) {
        if (!install_bytes(run, prefix + "/" + relative, relative, text.data(), text.size(), 0644)) ok = false;
    };
    std::string name;
    std::vector<std::string> args;
    std::set<std::string> written;
    for (const char *at = block; *at != '\0';) {
        if (!parse_command(at, &name, &args)) return false;
        if (name == "CreateGroup" && args.size() == 2) {
            group = args[0];
            group_file = "vexlar-" + lower(group);
            write("share/desktop-directories/" + group_file + ".directory",
                  "[Desktop Entry]\nType=Directory\nName=" + group + "\nComment=Vexlar " + kVersion +
                      "\nIcon=" + icon_dir + kIcon + "\n");
            write("etc/xdg/menus/applications-merged/" + group_file + ".menu",
                  "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                  "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
                      group + "</Name>\n    <Directory>" + group_file +
                      ".directory</Directory>\n    <Include>\n      <Category>X-Vexlar-" + group +
                      "</Category>\n    </Include>\n  </Menu>\n</Menu>\n");
        } else if (name == "AddItem" && args.size() == 4 && !group.empty()) {
            // An entry only for what is there to open.
            struct stat st;
            const std::string relative = "share/applications/vexlar-" + lower(args[1]) + ".desktop";
            // A missing target is skipped without counting as a failure. The order matters: a name
            // enters written only once its target was found.
            if (::stat(args[0].c_str(), &st) != 0 || !written.insert(relative).second) continue;
            // The X-Vexlar- category is what the .menu file above includes; the two must stay
            // alike or the entry does not appear in the group.
            write(relative, "[Desktop Entry]\nType=Application\nName=" + args[1] + "\nExec=xdg-open " +
                                exec_argument(args[0]) + "\nIcon=" + icon_dir + args[2] +
                                "\nTerminal=false\nCategories=Science;X-Vexlar-" + group + ";\n");
        } else if (name != "ShowGroup") {
            return false;
        }
    }
    return ok;
}

int create_program_group(Run &run, const char *group)
{
    // Once the manifest has failed, new files could not be recorded for the uninstall, so no menu
    // is written.
    if (run.manifest_failed) return 0;
    std::vector<char> block(kCommandBlock, '\0');
    // Such a folder gets a message but does not set group_failed, so the installation still counts
    // as complete.
    if (!compose_group_commands(run, group, block.data())) {
        show_message(run, "<<<< No menu group: the installation folder holds '\"' or a line break", "VEXLAR Setup");
        return 0;
    }
    if (!run_group_commands(run, block.data())) {
        show_message(run, "<<<< Cannot create the menu group", "VEXLAR Setup");
        run.group_failed = true;
    }
    return 0;
}

} // namespace vx_setup
