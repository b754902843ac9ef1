// Starting programs with an argument vector.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/spawn.h"
#include "support/capture.h"

namespace {

// A script that writes its arguments, each ended by a NUL, to a file.
std::string argument_recorder(const std::string &dir)
{
    const std::string path = dir + "/record-args";
    FILE *f = std::fopen(path.c_str(), "w");
    // fprintf turns %% into % and \\0 into \0, so the script runs printf '%s\0' "$@", which
    // repeats its format for each argument; an empty argument still leaves a lone NUL. Exit status
    // 5 shows that the script itself ran to its end.
    std::fprintf(f, "#!/bin/sh\nprintf '%%s\\0' \"$@\" > \"%s/args\"\nexit 5\n", dir.c_str());
    std::fclose(f);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(Spawn, ArgumentsArriveUnchangedAndTheStatusReturns)
{
    const std::string dir = make_temp_dir();
    const std::string program = argument_recorder(dir);
    // Each item after the first would change if a shell parsed it again: blanks would split, ""
    // would vanish, * would expand, and the $(touch ...) item would create the file "owned".
    const std::vector<std::string> args = {"plain", "with blanks", "$(touch " + dir + "/owned)", "`id`; rm -rf /x",
                                           "'\"quotes\"'", "a\\b", "", "*"};
    EXPECT_EQ(vx_spawn_wait(program, args), 5);
    std::string want;
    for (const std::string &a : args) want += a + '\0';
    EXPECT_EQ(read_file(dir + "/args"), want);
    EXPECT_EQ(read_file(dir + "/owned"), "");
    struct stat st;
    // touch makes an empty file, which would also read as "", so only stat proves that nothing was
    // created.
    EXPECT_NE(::stat((dir + "/owned").c_str(), &st), 0);
}

TEST(Spawn, ExitStatusesSignalsAndMissingPrograms)
{
    EXPECT_EQ(vx_spawn_wait("true", {}), 0);
    EXPECT_EQ(vx_spawn_wait("false", {}), 1);
    EXPECT_EQ(vx_spawn_wait("sh", {"-c", "exit 42"}), 42);
    // The shell kills itself, so there is no exit code to return; the signal number is added to
    // 128, giving 143 for SIGTERM (15).
    EXPECT_EQ(vx_spawn_wait("sh", {"-c", "kill -TERM $$"}), 128 + SIGTERM);
    EXPECT_EQ(vx_spawn_wait("vexlar-no-such-program", {}), kVxSpawnFailed);
    EXPECT_EQ(vx_spawn_wait("/nonexistent/dir/prog", {}), kVxSpawnFailed);
}

} // namespace

TEST(Spawn, CommandLinesSplitAtBlanksAndQuotes)
{
    struct Case {
        const char *line;
        bool ok;
        std::vector<std::string> args;
    } cases[] = {
        {"prog a  b\tc", true, {"prog", "a", "b", "c"}},
        {"prog \"two words\" x", true, {"prog", "two words", "x"}},
        {"prog a\"b c\"d", true, {"prog", "ab cd"}},
        {"prog \"say \"\"hi\"\"\"", true, {"prog", "say \"hi\""}},
        {"prog a\\\\\"b c\"", true, {"prog", "a\\b c"}},
        {"prog a\\\"b", true, {"prog", "a\"b"}},
        {"prog a\\b\\", true, {"prog", "a\\b\\"}},
        {"prog \"\" ;", true, {"prog", "", ";"}},
        {"  ", false, {}},
        {"", false, {}},
        {"prog \"open", false, {}},
        {"\"\" arg", false, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args;
        EXPECT_EQ(vx_split_command_line(c.line, &args), c.ok) << c.line;
        if (c.ok) EXPECT_EQ(args, c.args) << c.line;
    }
    EXPECT_FALSE(vx_spawn_detached("vx-surely-not-a-program-anywhere"));
    // The program exists, so this failure comes from the unclosed quote.
    EXPECT_FALSE(vx_spawn_detached("true \"open"));
    EXPECT_TRUE(vx_spawn_detached("true"));
}
