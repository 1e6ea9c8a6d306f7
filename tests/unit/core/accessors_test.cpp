/*
 * Exercises the accessor functions, which take nearly all their arguments by address and keep
 * pointers and streams in 64-bit integer variables, with zero meaning none. The tests move from
 * raw memory and allocation through streams, console, paths and environment to comparisons and
 * number formatting. Those that need files build a ScratchDir, whose folder disappears with the
 * object. Some tests change state of the whole process, namely the current folder, an environment
 * variable or stdin, so order matters inside them.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/core/pool.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder of its own for each test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep test processes running side by side apart, for example
        // kesmo_acc_FilesAndPaths_42. GoogleTest has no current test outside a running one, so the
        // object must be created inside a test body.
        dir_ = fs::temp_directory_path() /
               ("kesmo_acc_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string& name, const std::string& contents) const {
        const fs::path p = dir_ / name;
        // Binary mode stores "\r\n" exactly as given. The temporary stream closes at the end of
        // this statement, so the contents are on disk before the path is returned.
        std::ofstream(p, std::ios::binary) << contents;
        return p.string();
    }
    // Builds a name without creating anything, which suits files that are to be missing or written
    // by the code under test.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

TEST(Accessors, ElementsRoundTripThroughEveryForm) {
    alignas(8) unsigned char raw[64] = {};
    void* a = raw;
    std::int64_t hv = 0;
    // From here hv holds the address of raw. The peek and poke forms ending in P take this
    // variable by address, while the plain forms take the address itself.
    CLOC(raw, &hv);
    EXPECT_EQ(reinterpret_cast<void*>(hv), a);

    // Element numbers count from 1, so element i starts at byte (i - 1) * size.
    const std::int32_t i2 = 2, i3 = 3, i5 = 5;
    const std::int32_t v4 = -123456;
    std::int32_t r4 = 0;
    POKEI4(a, &i3, &v4);
    PEEKI4(a, &i3, &r4);
    EXPECT_EQ(r4, v4);
    std::memcpy(&r4, raw + 8, 4);  // element 3 of int32 starts at byte 8
    EXPECT_EQ(r4, v4);

    const std::int64_t v8 = 0x123456789abcLL;
    std::int64_t r8 = 0;
    // Writing through one form and reading through the other proves that both reach the same
    // bytes. Element 2 of int64 also starts at byte 8, so this overwrites the int32 checked above.
    POKEI8P(&hv, &i2, &v8);
    PEEKI8(a, &i2, &r8);
    EXPECT_EQ(r8, v8);

    const double d = -2.5;
    double rd = 0;
    POKER8(a, &i5, &d);
    PEEKR8P(&hv, &i5, &rd);
    EXPECT_EQ(rd, d);

    const char c = 'Q';
    char rc = 0;
    POKECHP(&hv, &i5, &c);
    PEEKCH(a, &i5, &rc);
    EXPECT_EQ(rc, 'Q');
    EXPECT_EQ(raw[4], 'Q');

    // The ninth byte is preset to zero so that the eight characters can be compared as a C string.
    char slot[9] = {};
    POKECH8(a, &i2, "ABCDEFGH");
    PEEKCH8(a, &i2, slot);
    EXPECT_STREQ(slot, "ABCDEFGH");
    EXPECT_EQ(std::memcmp(raw + 8, "ABCDEFGH", 8), 0);

    // An inline double out of two 4-byte code words.
    std::int32_t code[3] = {0, 0, 0};
    // The destination comes first. The eight bytes fill code[1] and code[2], a place that need not
    // be aligned for a double.
    COPY8B(&code[1], &d);
    double out = 0;
    COPY8B(&out, &code[1]);
    EXPECT_EQ(out, d);

    std::int32_t w = 0;
    const std::int32_t nine = 9;
    POKEI4P(&hv, &i2, &nine);
    PEEKI4P(&hv, &i2, &w);
    EXPECT_EQ(w, 9);
    std::int64_t w8 = 0;
    POKEI8(a, &i3, &v8);
    PEEKI8P(&hv, &i3, &w8);
    EXPECT_EQ(w8, v8);
    POKER8P(&hv, &i3, &d);
    PEEKR8(a, &i3, &rd);
    EXPECT_EQ(rd, d);
}

TEST(Accessors, AllocarrayRoundsGrowsAndKeepsContents) {
    std::int64_t hv = 0;
    std::int32_t type = BT_DOUBLE, n = 0, status = -1;
    ALLOCARRAY(&type, &n, &hv, &status);
    EXPECT_EQ(status, 0);
    // A request for no elements still succeeds and yields a nonzero variable, which has to be
    // freed like any other.
    EXPECT_EQ(n, 0);
    EXPECT_NE(hv, 0);
    FREEALLOC(&hv);
    EXPECT_EQ(hv, 0);
    FREEALLOC(&hv);  // a zero variable is left alone

    n = 1;
    ALLOCARRAY(&type, &n, &hv, &status);
    ASSERT_EQ(status, 0);
    // n is both input and output: the count is rounded up, 1 to 32 here and 40 to 64 below, and
    // the caller must go on with the returned value.
    EXPECT_EQ(n, 32);
    // Fills all 32 granted elements, not just the one asked for, so the growth below has to
    // preserve the whole array.
    for (std::int32_t i = 1; i <= 32; ++i) {
        const double v = i * 1.5;
        POKER8P(&hv, &i, &v);
    }
    n = 40;
    // A nonzero hv asks for the existing array to grow. The block may move, so the elements are
    // read back through hv afterwards.
    ALLOCARRAY(&type, &n, &hv, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(n, 64);
    for (std::int32_t i = 1; i <= 32; ++i) {
        double v = 0;
        PEEKR8P(&hv, &i, &v);
        EXPECT_EQ(v, i * 1.5);
    }

    // Failures keep the old array and report n = 0.
    const std::int64_t before = hv;
    // Two type numbers that are refused, and a count too large to round up: the next multiple of
    // 32 after INT32_MAX is 2147483648, which an int32 cannot hold.
    const struct {
        std::int32_t type, n;
    } failing[] = {{0, 10}, {9, 10}, {BT_CHAR, INT32_MAX}};
    for (const auto& f : failing) {
        std::int32_t t = f.type, m = f.n;
        // Cleared before each call so that a 1 from the previous round cannot pass for this one.
        status = 0;
        ALLOCARRAY(&t, &m, &hv, &status);
        EXPECT_EQ(status, 1) << f.type;
        EXPECT_EQ(m, 0);
        EXPECT_EQ(hv, before);
    }
    // After the failures hv still owns the 64-element array, so it is released once here.
    FREEALLOC(&hv);
}

TEST(Accessors, CreallocAndFree) {
    std::int64_t hv = 0;
    const std::int64_t bytes = 100;
    // A zero variable starts a new block, and a nonzero one resizes the block it holds. The result
    // 0 means success.
    EXPECT_EQ(CREALLOC(&hv, &bytes), 0);
    ASSERT_NE(hv, 0);
    std::memset(reinterpret_cast<void*>(hv), 7, 100);
    const std::int64_t more = 5000;
    EXPECT_EQ(CREALLOC(&hv, &more), 0);
    // The last of the original 100 bytes must survive the growth to 5000.
    EXPECT_EQ(static_cast<unsigned char*>(reinterpret_cast<void*>(hv))[99], 7);
    // Unlike FREEALLOC, this leaves the old address behind, so hv must not be used or freed again
    // afterwards.
    CFREE(&hv);
    EXPECT_NE(hv, 0);  // CFREE leaves the variable as it is
    CFREEPTR(std::malloc(16));
    EXPECT_EQ(CZERO(), 0);
}

TEST(Accessors, MemprobeGrantsAnAvailableRequest) {
    // Both outputs start at -1, so the values checked below must have been written by the call.
    std::int32_t got = -1;
    std::int64_t hv = -1;
    MEMPROBE(1000000, &got, &hv);
    EXPECT_EQ(got, 1000000);
    ASSERT_NE(hv, 0);
    FREEALLOC(&hv);

    // A request for nothing yields a zero variable, so there is nothing to free.
    MEMPROBE(0, &got, &hv);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(hv, 0);
}

#ifndef __SANITIZE_ADDRESS__
// Run in a child: under an address-space limit the full request fails, and the probe
// settles on what bisection found, less the reserve.
[[noreturn]] void probeUnderLimit() {
    long pages = 0;
    // The first number in statm is the total size of the process in pages. If it cannot be read,
    // pages stays 0 and the child exits with 2 below.
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t room = rlim_t{96} << 20;
    // RLIMIT_AS limits all mapped memory, so the present size is added to leave 96 MiB, or
    // 100663296 bytes, of fresh room.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + room;
    rlimit rl{};
    rl.rlim_cur = limit;
    rl.rlim_max = limit;
    // Status 2 means the limit could not be set up and 1 means the probe gave a wrong result. The
    // parent accepts neither.
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0) std::_Exit(2);
    std::int32_t got = 0;
    std::int64_t hv = 0;
    MEMPROBE(INT32_MAX, &got, &hv);
    // The exact amount depends on the process, so just a range is checked: above 64000, below the
    // 96 MiB of room, and a multiple of 8.
    const bool fits = got > 64000 && got < static_cast<std::int32_t>(room) && got % 8 == 0;
    std::_Exit(fits && hv != 0 ? 0 : 1);
}

TEST(AccessorsDeathTest, MemprobeBisectsBelowALimit) {
    // The limit is set in the child process, so the other tests keep their full address space.
    EXPECT_EXIT(probeUnderLimit(), testing::ExitedWithCode(0), "");
}
#endif

TEST(Accessors, StreamsWriteReadAndClose) {
    ScratchDir dir;
    const std::string name = dir.path("lines.txt");
    std::int64_t out = CFOPEN(name.c_str(), "wt");
    ASSERT_NE(out, 0);
    // The count includes other streams open in the process, so it is kept and compared later, not
    // tested against a fixed number.
    const std::int32_t flushedWithOne = CFLUSHALL();
    // CFPUTLN adds a newline while CFPUTS and CFPUTSIF do not. "sec", "ond" and the later empty
    // CFPUTLN therefore form the single line "second".
    EXPECT_EQ(CFPUTLN("first", &out), 0);
    EXPECT_EQ(CFPUTS("sec", &out), 0);
    EXPECT_EQ(CFPUTSIF(&out, "ond"), 0);
    std::int64_t none = 0;
    // With a zero stream CFPUTSIF writes nothing and reports success, whereas CFPUTLN returns a
    // negative value.
    EXPECT_EQ(CFPUTSIF(&none, "nowhere"), 0);
    EXPECT_LT(CFPUTLN("x", &none), 0);
    EXPECT_EQ(CFPUTLN("", &out), 0);
    EXPECT_EQ(CFCLOSE(&out), 0);
    // Closing clears the variable, so a second close is answered with -1 instead of reaching a
    // closed stream.
    EXPECT_EQ(out, 0);
    EXPECT_EQ(CFCLOSE(&out), -1);
    EXPECT_EQ(CFLUSHALL(), flushedWithOne - 1);

    std::int64_t in = CFOPEN(name.c_str(), "rt");
    ASSERT_NE(in, 0);
    char buf[64];
    const std::int32_t size = sizeof buf;
    ASSERT_NE(CFGETS(buf, &size, &in), nullptr);
    EXPECT_STREQ(buf, "first\n");
    // A size of 4 leaves room for three characters and the terminator. The rest of the line,
    // "ond\n", stays for the next read.
    const std::int32_t four = 4;
    ASSERT_NE(CFGETS(buf, &four, &in), nullptr);
    EXPECT_STREQ(buf, "sec");  // size - 1 characters
    ASSERT_NE(CFGETS(buf, &size, &in), nullptr);
    EXPECT_STREQ(buf, "ond\n");
    // Reading the last line does not yet signal the end of the file. The read that finds nothing
    // does.
    EXPECT_EQ(CFEOF(&in), 0);
    EXPECT_EQ(CFGETS(buf, &size, &in), nullptr);
    EXPECT_NE(CFEOF(&in), 0);
    EXPECT_EQ(CFGETS(buf, &size, &none), nullptr);
    EXPECT_EQ(CFCLOSE(&in), 0);

    EXPECT_EQ(CFOPEN(dir.path("missing/file.txt").c_str(), "rt"), 0);
}

TEST(Accessors, FirstLineOfAFile) {
    ScratchDir dir;
    // The line ending is dropped, including the "\r", and a last line without one still counts. An
    // empty first line gives 0 but an empty file gives 1, though the text is empty in both.
    const struct {
        const char* contents;
        std::int32_t result;
        std::string line;
    } cases[] = {
        {"abc\r\nnext\n", 0, "abc"},
        {"only", 0, "only"},
        {"\nsecond", 0, ""},
        {"", 1, ""},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string name = dir.file("f" + std::to_string(k++), c.contents);
        char buf[CFIRSTLINE_BUFLEN];
        EXPECT_EQ(CFIRSTLINE(name.c_str(), buf), c.result) << c.contents;
        EXPECT_EQ(std::string(buf), c.line);
    }
    // A line that is too long is cut to 1023 characters and still reported as success, so the
    // result does not reveal the cut.
    const std::string longName = dir.file("long", std::string(2000, 'x') + "\n");
    char buf[CFIRSTLINE_BUFLEN];
    EXPECT_EQ(CFIRSTLINE(longName.c_str(), buf), 0);
    EXPECT_EQ(std::strlen(buf), 1023u);
    EXPECT_EQ(CFIRSTLINE(dir.path("absent").c_str(), buf), 1);
}

TEST(Accessors, ConsoleOutputAndInput) {
    testing::internal::CaptureStdout();
    CPUTSNONL("ab");
    const char c1 = 'x', c2 = 'y';
    CPUTCHAR2(&c1, &c2);
    EXPECT_EQ(CPUTS("line"), 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abxyline\n");

    ScratchDir dir;
    const std::string name = dir.file("stdin.txt", "hello world\r\nsecond line\n");
    // Redirects stdin for the whole process, and it stays on this file after the test.
    ASSERT_NE(std::freopen(name.c_str(), "r", stdin), nullptr);
    char buf[32];
    // n is the largest number of characters to store, without the terminator, so 31 fits the
    // 32-byte buffer.
    std::int32_t n = 31;
    EXPECT_STREQ(CGETS(buf, &n), "hello world");
    // A short limit splits the line: "sec" now, and "ond line" on the next call. Once the input is
    // used up the result is an empty string, not null.
    n = 3;
    EXPECT_STREQ(CGETS(buf, &n), "sec");
    n = 31;
    EXPECT_STREQ(CGETS(buf, &n), "ond line");
    EXPECT_STREQ(CGETS(buf, &n), "");
}

TEST(Accessors, FilesAndPaths) {
    ScratchDir dir;
    const std::string name = dir.file("Model.ksm", "x");
    EXPECT_EQ(CFEXIST(name.c_str()), 1);
    // Names are matched with their case, so this test needs a case-sensitive file system.
    EXPECT_EQ(CFEXIST(dir.path("model.ksm").c_str()), 0);

    char full[512];
    std::int32_t size = sizeof full;
    // Kept to be restored at the end, because the relative names below are resolved against the
    // current folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.dir());
    // No folder "sub" is ever created, so "sub/.." has to be resolved from the text alone.
    ASSERT_NE(CFULLPATH(full, "sub/../Model.ksm", &size), nullptr);
    EXPECT_EQ(std::string(full), name);
    std::int32_t error = -1;
    EXPECT_EQ(CSAMEFILE("Model.ksm", name.c_str(), &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(CSAMEFILE("model.ksm", name.c_str(), &error), 0);
    EXPECT_EQ(error, 0);
    const std::int32_t tiny = static_cast<std::int32_t>(name.size());  // no room for the NUL
    EXPECT_EQ(CFULLPATH(full, "Model.ksm", &tiny), nullptr);
    // 300 characters exceed the 255-byte limit for a file name on common Linux file systems. The
    // error flag separates this failure from two files that merely differ, which gives 0 with
    // error 0.
    const std::string tooLong(300, 'a');
    EXPECT_EQ(CSAMEFILE(tooLong.c_str(), "Model.ksm", &error), 0);
    EXPECT_EQ(error, 1);
    fs::current_path(cwd);
}

TEST(Accessors, SplitPath) {
    // The extension starts at the last dot of the last component, so "a.b.c" splits into "a.b" and
    // ".c". Two edge cases stand out: ".." is a name without extension, and ".profile" is an
    // extension without name.
    const struct {
        const char *path, *dir, *name, *ext;
    } cases[] = {
        {"/home/u/model.ksm", "/home/u/", "model", ".ksm"},
        {"model", "", "model", ""},
        {"dir/a.b.c", "dir/", "a.b", ".c"},
        {"/x/..", "/x/", "..", ""},
        {"/x/", "/x/", "", ""},
        {".profile", "", "", ".profile"},
    };
    for (const auto& c : cases) {
        // The "?" shows that the drive is actually set to empty, not left untouched.
        char drive[CSPLIT_DRIVELEN] = "?", dir[CSPLIT_PARTLEN], name[CSPLIT_PARTLEN],
             ext[CSPLIT_PARTLEN];
        CSPLITPATH(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    const std::string longName = "/d/" + std::string(400, 'n') + ".e";
    char name[CSPLIT_PARTLEN], ext[CSPLIT_PARTLEN];
    // Parts that are not wanted may be null. The name is cut to fit its buffer, yet the extension
    // after it is still found.
    CSPLITPATH(longName.c_str(), nullptr, nullptr, name, ext);
    EXPECT_EQ(std::strlen(name), static_cast<std::size_t>(CSPLIT_PARTLEN - 1));
    EXPECT_STREQ(ext, ".e");
}

TEST(Accessors, ProgramFolder) {
    char buf[GETPROGDIR_BUFLEN];
    std::int32_t len = -1;
    ASSERT_EQ(GETPROGDIR(buf, &len), 1);
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    // The folder keeps its final slash: an executable /a/b/test gives "/a/b/".
    EXPECT_EQ(std::string(buf), exe.substr(0, exe.rfind('/') + 1));
    EXPECT_EQ(len, static_cast<std::int32_t>(std::strlen(buf)));
    EXPECT_EQ(buf[len - 1], '/');
}

TEST(Accessors, EnvironmentValues) {
    ::setenv("KESMO_ACC_TEST", "abc", 1);
    char buf[8] = "unset";
    // The size counts the terminator, so "abc" needs 4. With 3 the call returns 1 and leaves the
    // buffer as it was.
    std::int32_t size = 4;
    EXPECT_EQ(GETENVBUF("KESMO_ACC_TEST", buf, &size), 0);
    EXPECT_STREQ(buf, "abc");
    std::strcpy(buf, "keep");
    size = 3;  // exactly as long as the value
    EXPECT_EQ(GETENVBUF("KESMO_ACC_TEST", buf, &size), 1);
    EXPECT_STREQ(buf, "keep");
    ::unsetenv("KESMO_ACC_TEST");
    size = 8;
    // An unset variable gives the same 1 as a buffer that is too small, so the result does not
    // tell them apart.
    EXPECT_EQ(GETENVBUF("KESMO_ACC_TEST", buf, &size), 1);
    EXPECT_STREQ(buf, "keep");
}

TEST(Accessors, TextComparisons) {
    // The last pair shows the difference: by bytes 'Z' (90) comes before 'a' (97), but without
    // case "Zeta" follows "alpha". "\xff" must count as 255, not as a negative char.
    const struct {
        const char *a, *b;
        int icase, bytes;
    } cases[] = {
        {"abc", "ABC", 0, 1},  {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1},
        {"", "", 0, 0},        {"\xff", "a", 1, 1},    {"Zeta", "alpha", 1, -1},
    };
    for (const auto& c : cases) {
        const std::int32_t i = CSTRICMP(c.a, c.b);
        // Only the sign of CSTRICMP is compared, while CSTRCMP must return exactly -1, 0 or 1.
        EXPECT_EQ((i > 0) - (i < 0), c.icase) << c.a << " " << c.b;
        EXPECT_EQ(CSTRCMP(c.a, c.b), c.bytes) << c.a << " " << c.b;
    }
}

TEST(Accessors, NumberFormats) {
    char buf[FMT_BUFLEN + 1];
    // Negative zero must lose its sign. 1e15 + 0.5 is a tie at 16 digits and goes to the even
    // neighbour, while 9999999999999998 fits in 16 digits but rounds to 1e+16 in 8.
    const struct {
        double v;
        const char* g16;
        const char* g8;
    } doubles[] = {
        {-0.0, "0", "0"},
        {1.0 / 3.0, "0.3333333333333333", "0.33333333"},
        {-1e300, "-1e+300", "-1e+300"},
        {12.5, "12.5", "12.5"},
        {9999999999999998.0, "9999999999999998", "1e+16"},
        {1e16, "1e+16", "1e+16"},
        {-123456789.0, "-123456789", "-1.2345679e+08"},
        {0.1, "0.1", "0.1"},
        {1e15 + 0.5, "1000000000000000", "1e+15"},
        {2.5e-300, "2.5e-300", "2.5e-300"},
        {1.0 / 0.0, "inf", "inf"},
    };
    for (const auto& d : doubles) {
        EXPECT_EQ(FMTG16(&d.v, buf), static_cast<std::int32_t>(std::strlen(d.g16)));
        EXPECT_STREQ(buf, d.g16);
        EXPECT_EQ(FMTG8(&d.v, buf), static_cast<std::int32_t>(std::strlen(d.g8)));
        EXPECT_STREQ(buf, d.g8);
    }

    // A format is accepted with exactly one floating-point conversion; "%%" does not count as one.
    // The others give length 0 and an empty text. "%*f" would need a second argument, and 1.25 is
    // a tie that rounds to 1.2.
    const struct {
        const char* format;
        double v;
        const char* text;
    } caller[] = {
        {"%8.2f", 3.14159, "    3.14"}, {"%e", -0.0, "0.000000e+00"}, {"x=%g%%", 2.0, "x=2%"},
        {"%-6.1lf|", 1.25, "1.2   |"},  {"%d", 1.0, ""},              {"%f %f", 1.0, ""},
        {"%n", 1.0, ""},                 {"%*f", 1.0, ""},             {"plain", 1.0, ""},
        {"%s", 1.0, ""},
    };
    for (const auto& c : caller) {
        // Old contents prove that a refused format empties the buffer instead of leaving it alone.
        std::strcpy(buf, "junk");
        EXPECT_EQ(FMTDBL(buf, c.format, &c.v), static_cast<std::int32_t>(std::strlen(c.text)))
            << c.format;
        EXPECT_STREQ(buf, c.text) << c.format;
    }
    const double big = 1e300;
    // The returned length is that of the text stored after cutting, not the 900 characters the
    // format asks for.
    EXPECT_EQ(FMTDBL(buf, "%900.1f", &big), FMT_BUFLEN);
    EXPECT_EQ(std::strlen(buf), static_cast<std::size_t>(FMT_BUFLEN));

    // len limits how much of the text is used: "abc" is padded to six and the bar makes 7. A len
    // of 50 is harmless for "xyz", because the text ends at its terminator.
    std::int32_t len = 3;
    EXPECT_EQ(FMTSPRINTF2(buf, "%-6s|", "abcdef", &len), 7);
    EXPECT_STREQ(buf, "abc   |");
    len = 50;
    EXPECT_EQ(FMTSPRINTF2(buf, "[%.2s]", "xyz", &len), 4);
    EXPECT_STREQ(buf, "[xy]");
    EXPECT_EQ(FMTSPRINTF2(buf, "%s%s", "xyz", &len), 0);
    EXPECT_EQ(FMTSPRINTF2(buf, "%f", "xyz", &len), 0);
}

TEST(Accessors, FixedWidthIntegers) {
    // The text is left-aligned in ten columns, and the count includes the sign, so -7 gives 2.
    // INT_MIN needs 11 characters: all are written, but the count stays at 10. With the terminator
    // that fills the 12-byte buffer.
    const struct {
        std::int32_t v;
        const char* text;
        std::int32_t digits;
    } cases[] = {
        {12345, "12345     ", 5},
        {-7, "-7        ", 2},
        {0, "0         ", 1},
        {1234567890, "1234567890", 10},
        {INT_MIN, "-2147483648", 10},
    };
    for (const auto& c : cases) {
        char buf[12];
        std::int32_t digits = -1;
        EXPECT_EQ(FMTI10(&c.v, buf, &digits), c.digits) << c.v;
        EXPECT_EQ(digits, c.digits);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST(Accessors, MessageAndVersionTexts) {
    char buf[FMT_BUFLEN + 1];
    const std::int32_t count = 3;
    const double value = 1e10;
    FMTTRUNC(&count, &value, buf);
    EXPECT_STREQ(buf, "3 large number(s) were truncated to a value of: 1e+10");

    const std::int32_t a = 1, b = 2, c = 3, d = 4;
    // The version functions append to the text already in buf, so it must hold a terminated name
    // first. The result is the whole length: "KESMO" plus " 4" gives 7.
    std::strcpy(buf, "KESMO");
    EXPECT_EQ(FMTVER(buf, &d), 7);
    EXPECT_STREQ(buf, "KESMO 4");
    std::strcpy(buf, "Engine");
    FMTVER3(buf, &a, &b, &c, "x64");
    EXPECT_STREQ(buf, "Engine 1.2.3 (x64)");
    std::strcpy(buf, "Lib");
    EXPECT_EQ(FMTVER4(buf, &a, &b, &c, &d, "Linux"), 19);
    EXPECT_STREQ(buf, "Lib 1.2.3.4 (Linux)");
}

}  // namespace
