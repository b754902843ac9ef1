// The Java applet source: its class name, its lines, and files that javac
// compiles with the public class named after the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/text_plot.h"
#include "vexlar.h"

namespace {

// The expected names show the rules at work together: the directory goes first, at either kind of
// slash, so the dot in "dir.d/plot" starts no suffix. Then only the last suffix goes, so
// "fig.1.java" gives fig_1. Bytes that cannot stand in an identifier become underscores one by
// one, which is why the two-byte UTF-8 letter in "\xc3\xa4rger" yields two. A leading digit gets
// an underscore before it, a Java keyword or a class the applet itself uses, such as Color, one
// after it, and an empty stem becomes "applet".
TEST(Applet, ClassNameIsTheFileStemMadeAnIdentifier)
{
    struct Case {
        const char *file;
        const char *name;
    };
    const Case cases[] = {
        {"vexlar.java", "vexlar"},
        {"vexlar_1.java", "vexlar_1"},
        {"c:\\plots\\fig.1.java", "fig_1"},
        {"/tmp/plots/Graph.java", "Graph"},
        {"dir.d/plot", "plot"},
        {"my plot-2.java", "my_plot_2"},
        {"1st.java", "_1st"},
        {"class.java", "class_"},
        {"Color.java", "Color_"},
        {"_.java", "__"},
        {".java", "applet"},
        {"plots/", "applet"},
        {"\xc3\xa4rger.java", "__rger"},
        {"$x.java", "$x"},
    };
    for (const Case &c : cases) {
        char name[80];
        applet_class_name(c.file, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.file;
    }
    // The name is cut at 60 characters although the buffer holds 80, so the limit does not come
    // from the buffer size.
    const std::string longer(100, 'a');
    char name[80];
    applet_class_name((longer + ".java").c_str(), name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(60, 'a'));
    // The name is rewritten in place: the directory stays and only the stem takes the form of the
    // class name.
    char file[257] = "out\\fig.1.java";
    applet_file_name(file);
    EXPECT_STREQ(file, "out\\fig_1.java");
}

TEST(Applet, BodyLines)
{
    TextPlot p(DEV_JAVA, 0.5);
    PlotState *s = p.state();
    // A colour table entry has red in its high byte, so 0x0080FF is written as (0,128,255).
    s->colour_table[9] = 0x0080FF;
    qqsclr(s, 9);
    // Mode 3 moves the pen and writes nothing; mode 2 draws from the last point. At scale 0.5 the
    // point (30,41) becomes (15,20.5), written as 21.
    xjdraw(s, 10, 20, 3);
    xjdraw(s, 30, 41, 2);
    xjdraw(s, 30, 60, 2);
    // The direct colour has red in its lowest byte: 0x01030201 gives (1,2,3). The scaled corners
    // (50,25) and (70,35) both belong to the box, hence 70-50+1 = 21 by 35-25+1 = 11.
    dbox(s, 100, 50, 140, 70, 0x01030201);
    applet_trailer(s);
    EXPECT_EQ(p.text(), "  g.setColor (new Color (0,128,255));\n"
                        "  g.drawLine (5,10,15,21);\n"
                        "  g.drawLine (15,21,15,30);\n"
                        "  g.setColor (new Color (1,2,3));\n"
                        "  g.fillRect (50,25,21,11);\n"
                        "  }\n}\n");
}

// A plot on the Java device named by setfil (or by default), compiled by
// javac: the file is named after its public class.
TEST(Applet, SourceCompilesWithTheClassNamedAfterTheFile)
{
    if (std::system("command -v javac >/dev/null") != 0) GTEST_SKIP() << "javac is not installed";
    struct Case {
        const char *setfil; // nullptr: the default name
        const char *file;
        const char *class_name;
        const char *existing;  // a file already there, so the name is versioned
    };
    const Case cases[] = {
        {nullptr, "vexlar.java", "vexlar", nullptr},
        {"fig.1.java", "fig_1.java", "fig_1", nullptr},
        // A hyphen cannot stand in a class name, so versions of a Java file
        // are always separated by an underscore.
        {nullptr, "vexlar_1.java", "vexlar_1", "vexlar.java"},
    };
    for (const Case &c : cases) {
        // Each failing step returns its own exit code, 1 to 6, so the code tells where the child
        // stopped.
        const ChildResult r = run_in_tempdir_child([&] {
            // An empty file is enough to occupy the default name.
            if (c.existing != nullptr) std::fclose(std::fopen(c.existing, "w"));
            metafl("JAVA");
            // Asks for a hyphen as separator, which the third case expects to be overridden for
            // Java.
            filopt("HYPH", "SEPA");
            if (c.setfil != nullptr) setfil(c.setfil);
            vxlini();
            PlotState *s = jqqlev(1, 3, "test");
            if (s == nullptr) return 1;
            qqsclr(s, 1);
            xjdraw(s, 100, 100, 3);
            xjdraw(s, 2000, 1500, 2);
            dbox(s, 200, 200, 400, 300, 0x010000FF);
            erase();
            vxlfin();
            // Read only after vxlfin, since the closing braces checked below must be in the file.
            const std::string text = read_file(c.file);
            const std::string head = std::string("// VEXLAR Java Metafile\n"
                                                 "// Creator: VEXLAR 11.5\n"
                                                 "// Date   : 02.01.2026, 03:04:05\n"
                                                 "// Size   : 853 603\n"
                                                 "\n"
                                                 "import java.applet.*;\n"
                                                 "import java.awt.*;\n"
                                                 "\n"
                                                 "public class ") +
                                     c.class_name + " extends Applet {\npublic void paint(Graphics g) {\n";
            // The comparison is exact, time stamp included, so the child needs a fixed clock.
            if (text.compare(0, head.size(), head) != 0) {
                std::printf("%s", text.c_str());
                return 2;
            }
            // erase was the last drawing call, so its clearRect must stand directly before the
            // closing braces.
            if (text.find("  g.clearRect (0,0,853,603);\n  }\n}\n") == std::string::npos) return 3;
            if (text.find("  g.fillRect (") == std::string::npos || text.find("  g.drawLine (") == std::string::npos)
                return 4;
            // javac rejects a public class whose name differs from its file's, so success here
            // proves that the two agree.
            const std::string command = std::string("javac -nowarn -d classes ") + c.file + " 2>&1";
            if (std::system(command.c_str()) != 0) return 5;
            struct stat st;
            const std::string compiled = std::string("classes/") + c.class_name + ".class";
            return stat(compiled.c_str(), &st) == 0 ? 0 : 6;
        });
        EXPECT_EQ(r.exit_code, 0) << c.file << "\n" << r.out;
    }
}

} // namespace
