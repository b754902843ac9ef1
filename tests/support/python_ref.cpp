#include "support/python_ref.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/capture.h"

bool run_python_reference(const std::string &script, const std::string &args, std::vector<std::string> &lines)
{
    lines.clear();
    if (access(VEXLAR_TEST_PYTHON, X_OK) != 0) return false;
    const std::string cmd = std::string(VEXLAR_TEST_PYTHON) + " '" + VEXLAR_SOURCE_DIR + "/" + script + "' " + args;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return false;
    std::string line;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += buf[i];
            }
        }
    }
    const int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !lines.empty();
}

bool run_python_reference_on(const std::string &script, const std::string &input, std::vector<std::string> &lines)
{
    lines.clear();
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/input.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    std::fputs(input.c_str(), f);
    std::fclose(f);
    const bool ok = run_python_reference(script, "'" + path + "'", lines);
    std::remove(path.c_str());
    rmdir(dir.c_str());
    return ok;
}
