// FITS files: keyword values, types, strings, data and HDU kinds against
// astropy's reading of files it wrote; the statuses and messages of
// misuse and of damaged files; a mutation fuzz; the value types of card
// texts; the open file released with the state record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/codecs/fits.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/leaks.h"
#include "support/locale.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// One expected card. type is the number fitstyp must return, and svalue holds the string as hex
// digits, so that no byte of it can be taken for a tab or a line end of the expectation file.
struct Key {
    std::string name;
    int type = 0;
    std::string ivalue, rvalue, svalue;  // "-" when not given
};

// One expected HDU: n is the number to pass to fitshdu and kind the result it must give. offset
// and size locate the data in bytes from the start of the file, so check_hdu can compare against
// the raw file.
struct Hdu {
    int n = 0, kind = 0;
    long offset = 0, size = 0;
    std::vector<Key> keys;
};

struct FitsFixture {
    std::string name;
    std::vector<Hdu> hdus;
};

// Turns pairs of hex digits into bytes: "4f4b" gives 0x4f, 0x4b, that is "OK". The "-" of an
// absent value and an empty text both give an empty string, and std::stoi throws on a pair that
// does not start with a hex digit.
std::string unhex(const std::string &hex)
{
    std::string out;
    if (hex == "-") return out;
    // The bound i + 1 drops a single digit left over at the end instead of reading it as a byte.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The fixtures are made once per test program run, in one directory.
class FitsFixtures : public ::testing::Environment {
public:
    static std::string dir;
    static bool made;
    static std::vector<FitsFixture> files;
    // Runs once after the last test. The error_code form of remove_all keeps a directory that
    // cannot be removed from throwing out of the teardown.
    void TearDown() override
    {
        // dir stays empty when no test asked for the fixtures or astropy could not be imported.
        if (dir.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static bool have_astropy()
    {
        int rc = 0;
        run_python("import astropy.io.fits", {}, &rc);
        return rc == 0;
    }
    // Makes the fixtures on the first call and answers from made afterwards, so Python starts only
    // for the first test that needs them. False tells NEED_FIXTURES to skip the test.
    static bool ensure()
    {
        if (made) return true;
        if (!have_astropy()) return false;
        // Later tests read the same files, so this directory must outlive the test that makes it;
        // TearDown removes it.
        dir = make_lasting_temp_dir();
        int rc = 0;
        const std::string out = run_command(std::string(VEXLAR_TEST_PYTHON) + " " + VEXLAR_SOURCE_DIR +
                                                "/tests/output/codecs/fits_fixtures.py '" + dir + "'",
                                            &rc);
        // A missing astropy merely skips, but a failing script is recorded as a test failure, with
        // the script's output as the message, before false ends the test.
        EXPECT_EQ(rc, 0) << out;
        if (rc != 0) return false;
        std::ifstream in(dir + "/expected.txt");
        std::string line;
        // Each line is a tab-separated record whose first field names its kind. The records nest
        // by order: an hdu line belongs to the last file line and a key line to the last hdu line,
        // so back() needs the parent to have come first.
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            std::string field;
            while (std::getline(ss, field, '\t')) f.push_back(field);
            if (f[0] == "file") files.push_back({f[1], {}});
            if (f[0] == "hdu") files.back().hdus.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stol(f[3]),
                                                            std::stol(f[4]), {}});
            // A key line needs all six fields. Splitting with getline yields no empty field after
            // a final tab, so an absent last value has to be written as "-" for f[5] to exist.
            if (f[0] == "key") files.back().hdus.back().keys.push_back({f[1], std::stoi(f[2]), f[3], f[4], f[5]});
        }
        // A script that succeeds but lists no file counts as not made, so the tests do not pass by
        // looping over nothing.
        made = !files.empty();
        return made;
    }
    static std::string path(const std::string &name) { return dir + "/" + name + ".fits"; }
};
std::string FitsFixtures::dir;
bool FitsFixtures::made = false;
std::vector<FitsFixture> FitsFixtures::files;
// Registered during static initialisation, which comes before the tests run. GoogleTest takes
// ownership of the object and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment *const kFixtureEnv = ::testing::AddGlobalTestEnvironment(new FitsFixtures);

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; in a helper it would leave the helper alone and the test would go on.
#define NEED_FIXTURES() \
    if (!FitsFixtures::ensure()) GTEST_SKIP() << "astropy missing"

// Reads a string value through a buffer of the given size. The size includes the terminator: with
// 4, a value starting with "hel" comes back as those three characters.
std::string fits_string(const char *keyword, int size = 257)
{
    // The X filling means that the end of the returned string comes from the terminator fitsstr
    // writes, not from zeros that happened to be there.
    std::vector<char> buf(static_cast<size_t>(size) + 1, 'X');
    fitsstr(keyword, buf.data(), size);
    return buf.data();
}

// Trailing blanks carry no meaning in a FITS string. check_hdu strips only what fitsstr returned,
// so the expected text must come without them.
std::string rstrip(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Checks the HDU that is current and does not select it, so the caller has to make h current first
// with fitsopn or fitshdu.
void check_hdu(const std::vector<uint8_t> &file, const Hdu &h)
{
    SCOPED_TRACE("HDU " + std::to_string(h.n));
    // With a null buffer and size 0 fitsimg copies nothing and returns the number of data bytes,
    // which callers use to size their array.
    EXPECT_EQ(fitsimg(nullptr, 0), h.size);
    // One byte more than the data, so that a fitsimg returning the size of the buffer instead of
    // that of the data would be noticed.
    std::vector<unsigned char> data(static_cast<size_t>(h.size) + 1);
    if (h.size > 0) {
        ASSERT_EQ(fitsimg(data.data(), static_cast<int>(data.size())), h.size);
        // Has to come before the comparison, which would otherwise read past the end of file if
        // the expected offset or size were wrong.
        ASSERT_LE(static_cast<size_t>(h.offset + h.size), file.size());
        // The bytes must equal those in the file as stored, so values wider than a byte are
        // expected in the file's byte order, without any swapping.
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + h.size, file.begin() + h.offset)) << "data differ";
    }
    for (const Key &k : h.keys) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(fitstyp(k.name.c_str()), k.type);
        if (k.ivalue != "-") EXPECT_EQ(fitsval(k.name.c_str()), std::stol(k.ivalue));
        // Compared exactly, with no tolerance: the expected text needs enough digits to give back
        // the same value.
        if (k.rvalue != "-") EXPECT_EQ(fitsflt(k.name.c_str()), std::stod(k.rvalue));
        if (k.type == FITS_STRING || k.type == FITS_EMPTY_STRING) EXPECT_EQ(rstrip(fits_string(k.name.c_str())), unhex(k.svalue));
    }
}

TEST(Fits, ReadsWhatAstropyReads)
{
    NEED_FIXTURES();
    record_at_level(0);
    // Guards against a fixture list that has shrunk, with which the loop below would check less
    // and still pass.
    ASSERT_GE(FitsFixtures::files.size(), 10u);
    for (const FitsFixture &f : FitsFixtures::files) {
        SCOPED_TRACE(f.name);
        const std::vector<uint8_t> file = read_bytes(FitsFixtures::path(f.name));
        const std::string out = capture_stdout([&] {
            // A failed ASSERT in this lambda leaves the lambda only; the output comparison below
            // still runs, and so do the remaining fixtures.
            ASSERT_EQ(fitsopn(FitsFixtures::path(f.name).c_str()), 0);
            // The primary HDU first as fitsopn made it current, then every
            // HDU selected in turn, and backwards.
            check_hdu(file, f.hdus[0]);
            for (const Hdu &h : f.hdus) {
                ASSERT_EQ(fitshdu(h.n), h.kind);
                check_hdu(file, h);
            }
            for (size_t i = f.hdus.size(); i-- > 0;) EXPECT_EQ(fitshdu(f.hdus[i].n), f.hdus[i].kind);
            fitscls();
        });
        // Sound files must be read without a single warning, whatever the order in which the HDUs
        // are selected.
        EXPECT_EQ(out, "");
    }
}

// ---- Misuse and damaged files -------------------------------------------------

std::vector<uint8_t> with_card_renamed(std::vector<uint8_t> bytes, const char *keyword, const char *name)
{
    // Steps through the file in cards of 80 bytes and changes the first match only, which is the
    // primary header's card if it has one. Overwriting just the name keeps the value, the file
    // length and all later offsets.
    for (size_t i = 0; i + 80 <= bytes.size(); i += 80)
        if (std::memcmp(bytes.data() + i, keyword, std::strlen(keyword)) == 0) {
            std::memcpy(bytes.data() + i, name, std::strlen(name));
            return bytes;
        }
    // Reports the missing card but returns the bytes unchanged, so the caller goes on with an
    // undamaged file and the test still fails.
    ADD_FAILURE() << "no card " << keyword;
    return bytes;
}

// Replaces a whole card, value included. Eight bytes are compared, so keyword must be padded with
// blanks to 8: "NAXIS   " then does not match the NAXIS1 card.
std::vector<uint8_t> with_card(std::vector<uint8_t> bytes, const char *keyword, const char *card)
{
    std::string c = card;
    // Pads the text with blanks to a full card, so nothing of the old value or comment is left
    // behind it.
    c.resize(80, ' ');
    for (size_t i = 0; i + 80 <= bytes.size(); i += 80)
        if (std::memcmp(bytes.data() + i, keyword, 8) == 0) {
            std::memcpy(bytes.data() + i, c.data(), 80);
            return bytes;
        }
    ADD_FAILURE() << "no card " << keyword;
    return bytes;
}

// Keeps the first n bytes. An n beyond the length would append zero bytes instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(n);
    return bytes;
}

struct MessageCase {
    const char *what;
    std::function<void()> body;  // runs with the file (if any) open
    const char *file;            // fixture name, or null for no open file
    std::string message;         // printed, exactly
};

TEST(Fits, StatusesAndMessages)
{
    NEED_FIXTURES();
    record_at_level(0);
    auto expect_int = [](int got, int want) { EXPECT_EQ(got, want); };
    // Shared by the fitsstr cases below, which capture it by reference; each puts "old" into it
    // first, so none depends on what ran before.
    char buf[16];
    const MessageCase cases[] = {
        {"fitscls without a file", [] { fitscls(); }, nullptr,
         " <<<< Warning 199: No open FITS file in fitscls!\n"},
        {"fitsval without a file", [&] { expect_int(fitsval("NAXIS"), -1); }, nullptr,
         " <<<< Warning 199: No open FITS file in fitsval!\n"},
        {"fitsimg without a file", [&] { expect_int(fitsimg(nullptr, 0), -3); }, nullptr,
         " <<<< Warning 199: No open FITS file in fitsimg!\n"},
        {"fitshdu without a file", [&] { expect_int(fitshdu(1), -6); }, nullptr,
         " <<<< Warning 199: No open FITS file in fitshdu!\n"},
        {"fitsval of NAXIS", [&] { expect_int(fitsval("NAXIS"), 2); }, "bitpix8", ""},
        {"fitsval of SIMPLE (T)", [&] { expect_int(fitsval("SIMPLE"), 1); }, "bitpix8", ""},
        {"fitsflt of an integer", [] { EXPECT_EQ(fitsflt("BITPIX"), 8.0); }, "bitpix8", ""},
        {"keywords keep their case", [&] { expect_int(fitsval("naxis"), -1); }, "bitpix8",
         " <<<< Warning 200: Keyword is not defined in FITS file in fitsval!\n"},
        {"keywords are cut to 8 characters", [&] { expect_int(fitsval("EIGHTCHRS"), 8); }, "bitpix8", ""},
        {"fitsval of a real", [&] { expect_int(fitsval("REALV"), -1); }, "bitpix8",
         " <<<< Warning 201: Keyword does not match type in FITS file in fitsval!\n"},
        {"fitsflt of a string", [] { EXPECT_EQ(fitsflt("STRVAL"), -1.0); }, "bitpix8",
         " <<<< Warning 203: Keyword does not match type in FITS file in fitsflt!\n"},
        {"fitstyp of a missing keyword", [&] { expect_int(fitstyp("NOSUCH"), -1); }, "bitpix8",
         " <<<< Warning 200: Keyword is not defined in FITS file in fitstyp!\n"},
        {"fitstyp of COMMENT", [&] { expect_int(fitstyp("COMMENT"), 9); }, "bitpix8", ""},
        {"END ends the header, ENDTIME does not", [&] { expect_int(fitstyp("END"), -1); }, "bitpix8",
         " <<<< Warning 200: Keyword is not defined in FITS file in fitstyp!\n"},
        {"fitsstr cut to its buffer", [] { EXPECT_EQ(fits_string("STRVAL", 4), "hel"); }, "bitpix8",
         " <<<< Warning 204: String does not fit into buffer in fitsstr!\n"},
        {"fitsstr of a real",
         [&] {
             std::strcpy(buf, "old");
             fitsstr("REALV", buf, sizeof buf);
             // A value of the wrong type empties the buffer, so the caller does not go on with the
             // old text.
             EXPECT_STREQ(buf, "");
         },
         "bitpix8", " <<<< Warning 201: Keyword does not match type in FITS file in fitsstr!\n"},
        {"fitsstr of size 0",
         [&] {
             std::strcpy(buf, "old");
             fitsstr("STRVAL", buf, 0);
             // With size 0 there is no room even for a terminator, so the buffer must stay
             // untouched.
             EXPECT_STREQ(buf, "old");
         },
         "bitpix8", " <<<< Warning 2: Incorrect parameter in fitsstr!   ( 0)\n"},
        {"fitsimg with a small buffer",
         [&] {
             unsigned char b[34];
             expect_int(fitsimg(b, 34), -1);
         },
         "bitpix8", " <<<< Warning 201: Not enough space in array for FITS image in fitsimg!\n"},
        {"fitsimg with a negative size", [&] { expect_int(fitsimg(nullptr, -1), -2); }, "bitpix8",
         " <<<< Warning 2: Incorrect parameter in fitsimg!   ( -1)\n"},
        {"fitshdu(0)", [&] { expect_int(fitshdu(0), -1); }, "bitpix8",
         " <<<< Warning 2: Incorrect parameter in fitshdu!   ( 0)\n"},
        {"fitshdu past the last HDU keeps the current one",
         [&] {
             // HDU 2 is selected, then the request for HDU 6 fails. The 5 of NAXIS1 and the 40
             // data bytes read afterwards are still those of HDU 2.
             expect_int(fitshdu(2), 1);
             expect_int(fitshdu(6), -1);
             expect_int(fitsval("NAXIS1"), 5);
             expect_int(fitsimg(nullptr, 0), 40);
         },
         "extensions", " <<<< Warning 201: No HDU in FITS file in fitshdu!\n"},
        {"fitshdu(2) of a one-HDU file", [&] { expect_int(fitshdu(2), -1); }, "bitpix8",
         " <<<< Warning 201: No HDU in FITS file in fitshdu!\n"},
        {"fitsimg reads the data of a BINTABLE with its heap",
         [&] {
             expect_int(fitshdu(4), 3);
             expect_int(fitsval("PCOUNT"), 3280);
             // The table takes 40 * 12 = 480 bytes and the heap behind it the 3280 bytes of
             // PCOUNT, so 3760 are expected together.
             expect_int(fitsimg(nullptr, 0), 40 * 12 + 3280);
         },
         "extensions", ""},
    };
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case with a file opens it anew, so an HDU selected by an earlier case has no
        // effect. The cases without one rely on the close at the end of the previous round.
        if (c.file != nullptr) ASSERT_EQ(fitsopn(FitsFixtures::path(c.file).c_str()), 0);
        // The whole output is compared, so a second or unexpected warning fails the case as much
        // as a missing one.
        EXPECT_EQ(capture_stdout(c.body), c.message);
        // Captured and ignored, because after a case without an open file this close prints its
        // own warning.
        capture_stdout([] { fitscls(); });
    }
}

struct DamageCase {
    const char *what;
    const char *fixture;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
    int open_status;
    std::string open_message;
    std::function<void()> then;  // with the damaged file open
    std::string then_message;
};

TEST(Fits, DamagedFiles)
{
    NEED_FIXTURES();
    record_at_level(0);
    const std::string tmp = make_temp_dir();
    auto expect_int = [](int got, int want) { EXPECT_EQ(got, want); };
    const DamageCase cases[] = {
        {"no BITPIX", "bitpix16", [](auto b) { return with_card_renamed(b, "BITPIX  ", "XBITPIX "); }, -3,
         " <<<< Warning 196: Keyword BITPIX is not defined in fitsopn!\n", [] {}, ""},
        {"no NAXIS", "bitpix16", [](auto b) { return with_card_renamed(b, "NAXIS   ", "XNAXIS  "); }, -4,
         " <<<< Warning 197: Keyword NAXIS is not defined in fitsopn!\n", [] {}, ""},
        {"no NAXIS2", "bitpix16", [](auto b) { return with_card_renamed(b, "NAXIS2  ", "XAXIS2  "); }, -5,
         " <<<< Warning 198: Some NAXISn are not defined in fitsopn!\n",
         [&] { expect_int(fitsimg(nullptr, 0), -2); },
         " <<<< Warning 202: Syntax error in FITS file in fitsimg!\n"},
        {"an empty file", "bitpix16", [](auto) { return std::vector<uint8_t>(); }, -3,
         " <<<< Warning 196: Keyword BITPIX is not defined in fitsopn!\n",
         [&] { expect_int(fitsval("SIMPLE"), -1); },
         " <<<< Warning 200: Keyword is not defined in FITS file in fitsval!\n"},
        {"cut inside the header", "bitpix16", [](auto b) { return cut(b, 80 * 4 + 17); }, -5,
         " <<<< Warning 198: Some NAXISn are not defined in fitsopn!\n", [] {}, ""},
        // The size asked for sizes the caller's buffer: data the file does
        // not hold is refused then already, so that a header claiming
        // gigabytes costs no buffer of them.
        {"cut inside the data", "bitpix-32", [](auto b) { return cut(b, 2880 + 19999); }, 0, "",
         [&] {
             // The cut leaves 19999 bytes behind the header block of 2880, one fewer than the
             // 20000 asked for. Both the size query and the read must refuse, hence the message
             // twice.
             std::vector<unsigned char> data(20000);
             expect_int(fitsimg(nullptr, 0), -2);
             expect_int(fitsimg(data.data(), 20000), -2);
         },
         " <<<< Warning 202: Syntax error in FITS file in fitsimg!\n"
         " <<<< Warning 202: Syntax error in FITS file in fitsimg!\n"},
        {"cut after a header without END", "extensions", [](auto b) { return cut(b, 2880 + 80 * 6); }, 0, "",
         [&] {
             // The cut keeps six cards of the second header. Those cards still count without an
             // END, so the HDU can be selected and NAXIS2 read, but no further HDU can be found.
             expect_int(fitshdu(2), 1);
             expect_int(fitsval("NAXIS2"), 4);
             expect_int(fitshdu(3), -1);
         },
         " <<<< Warning 201: No HDU in FITS file in fitshdu!\n"},
        {"an extension without BITPIX", "extensions",
         [](auto b) {
             // with_card_renamed changes the first match, which would be BITPIX of the primary
             // header. Splitting off the first 2880 bytes makes it reach the extension's card
             // instead.
             std::vector<uint8_t> head(b.begin(), b.begin() + 2880), rest(b.begin() + 2880, b.end());
             rest = with_card_renamed(rest, "BITPIX  ", "XBITPIX ");
             head.insert(head.end(), rest.begin(), rest.end());
             return head;
         },
         0, "",
         [&] {
             expect_int(fitshdu(2), -3);
             expect_int(fitsval("NAXIS1"), 5);  // the damaged HDU is current
         },
         " <<<< Warning 196: Keyword BITPIX is not defined in fitshdu!\n"},
        {"data too large for an int", "bitpix16",
         [](auto b) { return with_card(b, "NAXIS1  ", "NAXIS1  =          99999999999"); }, 0, "",
         [&] { expect_int(fitsimg(nullptr, 0), -1); },
         " <<<< Warning 201: Not enough space in array for FITS image in fitsimg!\n"},
        {"a thousand axes", "bitpix16", [](auto b) { return with_card(b, "NAXIS   ", "NAXIS   = 1000"); }, -5,
         " <<<< Warning 198: Some NAXISn are not defined in fitsopn!\n",
         [&] { expect_int(fitsval("NAXIS"), 1000); }, ""},
        {"a negative axis", "bitpix16", [](auto b) { return with_card(b, "NAXIS2  ", "NAXIS2  = -3"); }, 0, "",
         [&] { expect_int(fitsimg(nullptr, 0), -2); },
         " <<<< Warning 202: Syntax error in FITS file in fitsimg!\n"},
        {"a string without its closing quote", "bitpix8",
         [](auto b) { return with_card(b, "STRVAL  ", "STRVAL  = 'open"); }, 0, "",
         [&] {
             // The bad card does not stop the file from opening; it shows only when its keyword is
             // read. Its type is 9, as for COMMENT above, and fitsstr treats it as a mismatch.
             expect_int(fitstyp("STRVAL"), 9);
             EXPECT_EQ(fits_string("STRVAL"), "");
         },
         " <<<< Warning 201: Keyword does not match type in FITS file in fitsstr!\n"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes the same path again, which works because each round closes the file at
        // its end.
        const std::string path = tmp + "/damaged.fits";
        write_bytes(path, c.damage(read_bytes(FitsFixtures::path(c.fixture))));
        int status = 0;
        // The output of the open is captured apart from that of the later calls, so a warning
        // given at the wrong moment fails the case.
        EXPECT_EQ(capture_stdout([&] { status = fitsopn(path.c_str()); }), c.open_message);
        EXPECT_EQ(status, c.open_status);
        EXPECT_EQ(capture_stdout(c.then), c.then_message);
        // The file stays attached after a header error, so that it can be
        // closed.
        EXPECT_EQ(capture_stdout([] { fitscls(); }), "");
    }
    std::filesystem::remove_all(tmp);
}

// Real values are read without the C locale: a decimal comma changes
// nothing.
TEST(Fits, RealsIgnoreADecimalCommaLocale)
{
    NEED_FIXTURES();
    const std::string dir = make_temp_dir();
    const std::string file = FitsFixtures::path("bitpix8");
    // The locale belongs to the whole process, so it is changed in a child. Its exit codes are 77
    // for no such locale, 1 for a failed open and 2 for a wrong value.
    const auto r = run_child([&] {
        if (!use_decimal_comma_locale(dir)) return 77;
        if (fitsopn(file.c_str()) != 0) return 1;
        // A conversion that follows the locale would stop at the point and read -2.25 as -2.
        const bool ok = fitsflt("NEGREAL") == -2.25 && fitsflt("REALV") == 1.5e-7 && fitsflt("DVAL") == 1000.0;
        fitscls();
        return ok ? 0 : 2;
    });
    // Comes before the skip, which returns from the test and would leave the directory behind.
    std::filesystem::remove_all(dir);
    if (r.exit_code == 77) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(Fits, OpenErrors)
{
    record_at_level(0);
    const std::string tmp = make_temp_dir();
    int status = 0;
    EXPECT_EQ(capture_stdout([&] { status = fitsopn((tmp + "/missing.fits").c_str()); }),
              " <<<< Warning 195: Open error in FITS file in fitsopn!\n");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(capture_stdout([&] { status = fitsopn(nullptr); }),
              " <<<< Warning 195: Open error in FITS file in fitsopn!\n");
    // A failed open leaves no file behind.
    EXPECT_EQ(capture_stdout([] { fitscls(); }), " <<<< Warning 199: No open FITS file in fitscls!\n");
    std::filesystem::remove_all(tmp);
}

// Random damage to every fixture: byte changes in headers and data, cuts,
// and cards overwritten with hostile values. Whatever the file holds, every
// routine returns one of its documented results and nothing is read or
// written outside the buffers (the test build runs under ASan and UBSan).
TEST(Fits, MutatedFilesGiveDocumentedResults)
{
    NEED_FIXTURES();
    record_at_level(0);
    const std::string tmp = make_temp_dir();
    const std::string path = tmp + "/mutated.fits";
    // A fixed seed, with plain remainders instead of the library's distributions, gives the same
    // damage on every run over the same fixtures, so a failing round can be repeated.
    std::mt19937 rng(20260102);
    const char *hostile[] = {"NAXIS   = 2147483647", "NAXIS1  = -2147483648", "NAXIS2  = 99999999999999999999",
                             "PCOUNT  = 9223372036854775807", "GCOUNT  = -5", "BITPIX  = -2147483648",
                             "NAXIS3  = 0", "XTENSION= 'IMAGE", "END", "GROUPS  = T", "NAXIS   = -7",
                             "SIMPLE  = '''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''"};
    const char *keys[] = {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "STRVAL", "QUOTE", "CPLX", "PCOUNT", "END", ""};
    capture_stdout([&] {
        for (int round = 0; round < 400; ++round) {
            const FitsFixture &f = FitsFixtures::files[rng() % FitsFixtures::files.size()];
            std::vector<uint8_t> b = read_bytes(FitsFixtures::path(f.name));
            const int edits = 1 + static_cast<int>(rng() % 6);
            // A cut at position 0 empties the file, and the remainder by b.size() below would then
            // divide by zero; the loop stops there.
            for (int e = 0; e < edits && !b.empty(); ++e) {
                const size_t at = rng() % b.size();
                // Of the four values 0 changes a byte and 1 cuts the file, while 2 and 3 both
                // overwrite a card, so about half of the edits are hostile cards.
                switch (rng() % 4) {
                case 0: b[at] = static_cast<uint8_t>(rng()); break;
                case 1: b.resize(at); break;
                default: {
                    std::string card = hostile[rng() % (sizeof hostile / sizeof *hostile)];
                    card.resize(80, ' ');
                    // Rounds down to the start of a card: position 200 gives 160. The card may
                    // fall into a header or into data, and a last card that was cut short is left
                    // alone.
                    const size_t c = at / 80 * 80;
                    if (c + 80 <= b.size()) std::memcpy(b.data() + c, card.data(), 80);
                }
                }
            }
            write_bytes(path, b);
            const int st = fitsopn(path.c_str());
            ASSERT_TRUE(st >= -5 && st <= 0) << st;
            for (int n = 1; n <= 6; ++n) {
                const int kind = fitshdu(n);
                // The bounds leave out -6, the result without an open file, so even a file whose
                // header fitsopn refused must have stayed attached. The -3 of fitsimg is left out
                // below for the same reason.
                ASSERT_TRUE(kind >= -5 && kind <= 3) << kind;
                for (const char *k : keys) {
                    const int t = fitstyp(k);
                    ASSERT_TRUE(t >= -1 && t <= 9) << t;
                    // The values are not checked, since damage can turn them into any number; the
                    // calls only have to return.
                    fitsval(k);
                    fitsflt(k);
                    char small[5];
                    fitsstr(k, small, sizeof small);
                    // Holds for each outcome, a missing keyword or a wrong type included: the five
                    // bytes must always end up with a terminator in them.
                    ASSERT_LT(std::strlen(small), sizeof small);
                }
                const int size = fitsimg(nullptr, 0);
                ASSERT_TRUE(size >= -2) << size;
                // Sizes above 1 MiB are not read, so that a hostile header does not make the test
                // allocate large buffers.
                if (size > 0 && size <= 1 << 20) {
                    std::vector<unsigned char> data(static_cast<size_t>(size));
                    const int got = fitsimg(data.data(), size);
                    // The buffer has exactly the size just reported, so a single byte written too
                    // many lies outside it.
                    ASSERT_TRUE(got == size || got == -2) << got;
                }
            }
            fitscls();
        }
    });
    std::filesystem::remove_all(tmp);
}

TEST(Fits, TypeOfValueText)
{
    // The form of the text decides, not whether it is a valid number: "X.Y" is real and "XE3"
    // integer. A slash starts a comment only outside quotes, and a doubled quote stands for one
    // quote, so "''''" is a closed string while "'it''" is still open.
    const struct {
        const char *text;
        int type;
    } cases[] = {
        {"", FITS_NO_VALUE},
        {"      ", FITS_NO_VALUE},
        {"/ only a comment", FITS_NO_VALUE},
        {"  42", FITS_INTEGER},
        {"12 / a.b", FITS_INTEGER},
        {"-3.5", FITS_REAL},
        {"1.0D+03", FITS_REAL},
        {"'abc'", FITS_STRING},
        {"'a/b' / c", FITS_STRING},
        {"''", FITS_EMPTY_STRING},
        {"'' / empty", FITS_EMPTY_STRING},
        {"'it''s'", FITS_STRING},
        {"''''", FITS_STRING},
        {"'abc", FITS_BAD_VALUE},
        {"'it''", FITS_BAD_VALUE},
        {"T", FITS_TRUE},
        {"   F / false", FITS_FALSE},
        {"TRUE", FITS_TRUE},
        {"(1, 2)", FITS_COMPLEX_INTEGER},
        {"(1.0, -2)", FITS_COMPLEX_REAL},
        {"X.Y", FITS_REAL},
        {"1E+300", FITS_REAL},
        {"(1D3, 2)", FITS_COMPLEX_REAL},
        {"XE3", FITS_INTEGER},
    };
    for (const auto &c : cases) EXPECT_EQ(qqFitsType(c.text, static_cast<int>(std::strlen(c.text))), c.type) << c.text;
}

TEST(Fits, OpenFileGoesWithTheRecord)
{
    NEED_FIXTURES();
    const std::string file = FitsFixtures::path("bitpix8");
    // Runs in a child because delglb releases the state record, and so that descriptors and leaks
    // of other tests do not count. Exit codes 1 to 4 tell which step failed.
    auto r = run_child([file] {
        // Counts the process's descriptors through /proc, which exists on Linux. The one opened
        // for listing the directory is counted each time, so only differences between two calls
        // mean anything.
        auto open_files = [] {
            int n = 0;
            for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
            return n;
        };
        const int before = open_files();
        if (fitsopn(file.c_str()) != 0 || open_files() != before + 1) return 1;
        // A second open closes the first file.
        if (fitsopn(file.c_str()) != 0 || open_files() != before + 1) return 2;
        // No fitscls comes before this on purpose of the check: the descriptor count must fall
        // back to before through the release of the record alone.
        delglb();
        if (open_files() != before) return 3;
        return leaks_found() ? 4 : 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
