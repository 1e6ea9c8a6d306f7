#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "engine/core/state_init.h"
#include "engine/solver/parameter_commands.h"

namespace fs = std::filesystem;

namespace {

std::string fieldText(const char* field) { return std::string(field); }

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p);
    out << text;
}

// A fresh session and a private folder; the configuration variables are cleared so that
// the places tried are only those a test names.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        dir = fs::temp_directory_path() /
              ("kesmo_config_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::unsetenv("KESMO64_CNF_FILE");
        ::unsetenv("KESMO64_HOME");
        testhost::clear();
    }
    void TearDown() override {
        ::unsetenv("KESMO64_CNF_FILE");
        ::unsetenv("KESMO64_HOME");
        fs::remove_all(dir);
    }

    // GETCONFIG and PUTCONFIG with folders that hold no configuration file.
    void get(std::int32_t& exists, std::int32_t& err) {
        std::string d1 = (dir / "none1").string(), d2 = (dir / "none2").string();
        std::int32_t len = 260;
        d1.resize(260, '\0');
        d2.resize(260, '\0');
        GETCONFIG(state.get(), d1.c_str(), d2.c_str(), &len, &exists, &err);
    }
    std::int32_t put() {
        std::string d1 = (dir / "none1").string(), d2 = (dir / "none2").string();
        std::int32_t len = 260, status = 99;
        d1.resize(260, '\0');
        d2.resize(260, '\0');
        PUTCONFIG(state.get(), d1.c_str(), d2.c_str(), &len, &status);
        return status;
    }
    std::int32_t read(const std::string& text, std::int32_t* exists = nullptr) {
        const fs::path file = dir / "KESMO.CNF";
        writeFile(file, text);
        char path[KSM_TEXTLEN + 1] = {};
        std::strncpy(path, file.c_str(), KSM_TEXTLEN);
        std::int32_t ex = 0, err = 0;
        READCONFIG(state.get(), path, &ex, &err);
        if (exists) *exists = ex;
        return err;
    }
    std::int32_t set(const char* name, std::int32_t iv, double dv = 0.0) {
        std::int32_t status = 0;
        SETPARAMBYNAME(state.get(), name, &iv, &dv, &status);
        return status;
    }

    std::unique_ptr<KSMTYPE> state;
    fs::path dir;
};

}  // namespace

TEST(ParamTable, NamesAreSixCharactersAndUnique) {
    ASSERT_EQ(PARAMTABLE.count, 139);
    std::set<std::string_view> names;
    std::string all;
    for (int i = 1; i <= PARAMTABLE.count; ++i) {
        const auto name = PARAMTABLE.entry[i].name;
        ASSERT_EQ(name.size(), 6u) << i;
        for (char c : name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << name;
        names.insert(name);
        all += name;
    }
    EXPECT_EQ(names.size(), 139u);
    EXPECT_EQ(all.size(), 834u);
    EXPECT_EQ(all.substr(0, 12), "ILFTOLFLFTOL");
    EXPECT_EQ(all.substr(828), "IPSTRT");
}

struct TableCase {
    std::int32_t index;
    const char* name;
    std::int32_t type;
    std::int32_t idef, imin, imax;
    double ddef, dmin, dmax;
};

class ParamTableEntry : public ::testing::TestWithParam<TableCase> {};

TEST_P(ParamTableEntry, MatchesTheDocumentedRow) {
    const TableCase& c = GetParam();
    const ParamDef& d = PARAMTABLE.entry[c.index];
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.intDefault, c.idef);
    EXPECT_EQ(d.intMin, c.imin);
    EXPECT_EQ(d.intMax, c.imax);
    EXPECT_EQ(d.realDefault, c.ddef);
    EXPECT_EQ(d.realMin, c.dmin);
    EXPECT_EQ(d.realMax, c.dmax);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, ParamTableEntry,
    ::testing::Values(TableCase{1, "ILFTOL", 2, 0, 0, 0, 3.0e-6, 1.0e-16, -1.0},
                      TableCase{5, "RELINT", 2, 0, 0, 0, 8.0e-6, 1.0e-32, 1.0},
                      TableCase{9, "ITRLIM", 1, 0, 0, -1, 0.0, 0.0, 0.0},
                      TableCase{12, "MXMEMB", 1, 32, 1, -1, 0.0, 0.0, 0.0},
                      TableCase{16, "HURDLE", 0, 0, 0, 1, 0.0, 1.0, -1.0},
                      TableCase{22, "LINLEN", 1, 85, 64, 800, 0.0, 0.0, 0.0},
                      TableCase{23, "TERSEO", 1, 0, 0, 3, 0.0, 0.0, 0.0},
                      TableCase{88, "NLPVER", 1, 3, 3, 4, 0.0, 0.0, 0.0},
                      TableCase{101, "BIGMVL", 2, 0, 0, 0, 1.0e8, 10.0, -1.0},
                      TableCase{110, "SCALEW", 2, 0, 0, 0, 1.0e12, 0.0, -1.0},
                      TableCase{111, "REFRAQ", 1, 0, 0, -1, 0.0, 0.0, -1.0},
                      TableCase{117, "SPMAXS", 1, 40000, -1, -1, 0.0, 0.0, -1.0},
                      TableCase{126, "MTMODE", 1, -1, -1, 4, 0.0, 0.0, -1.0},
                      TableCase{130, "STARTP", 2, 0, 0, 0, 1.2345678, -1.0e30, 1.0e30},
                      TableCase{131, "HRDLMS", 0, 0, 0, 1, 0.0, -1.0e30, -1.0},
                      TableCase{135, "XSOLVR", 0, 0, 0, 6, 0.0, 0.0, -1.0},
                      TableCase{138, "BASEYR", 1, 1900, -1000000000, -1, 0.0, 0.0, -1.0},
                      TableCase{139, "IPSTRT", 1, 7, -1, 9, 0.0, 0.0, -1.0}));

TEST(ParamTable, GeneratorListNamesTwentyParameters) {
    const std::vector<std::int32_t> expected = {32, 35, 71, 73,  74,  75,  87,  70,  72,  96,
                                                100, 104, 112, 113, 114, 117, 119, 122, 124, 127};
    for (int k = 1; k <= GENPARAMCOUNT; ++k) EXPECT_EQ(GENPARAMLIST[k], expected[k - 1]) << k;
}

TEST_F(ConfigTest, DefaultsReachTheWorkingCopies) {
    const OptionCopies& c = state->OPTIONCOPIES;
    EXPECT_EQ(c.LINLEN, 85);
    EXPECT_EQ(c.LENPAG, 0);
    EXPECT_EQ(c.OUTLEVEL, 0);
    EXPECT_EQ(c.MXMEMB, 32);
    EXPECT_EQ(c.ERRDLG, 1);
    EXPECT_EQ(c.BASEYR, 1900);
    EXPECT_EQ(c.MTMODE, -1);
    EXPECT_EQ(c.HURDLEFLAG, 0);
    EXPECT_EQ(c.ILFTOL, 3.0e-6);
    EXPECT_EQ(c.STARTP, 1.2345678);
    EXPECT_EQ(c.SCALEW, 1.0e12);
}

struct FormatCase {
    double value;
    const char* text;
};

class GeneralField : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GeneralField, SixteenCharactersEightDigits) {
    EXPECT_EQ(formatG(GetParam().value, 16, 8), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, GeneralField,
                         ::testing::Values(FormatCase{3.0e-6, "  0.30000000E-05"},
                                           FormatCase{100000.0, "   100000.00    "},
                                           FormatCase{12.5, "   12.500000    "},
                                           FormatCase{0.0, "   0.0000000    "},
                                           FormatCase{0.1, "  0.10000000    "},
                                           FormatCase{-0.5, " -0.50000000    "},
                                           FormatCase{12345678.0, "   12345678.    "},
                                           FormatCase{99999999.9, "  0.10000000E+09"},
                                           FormatCase{-1.0e30, " -0.10000000E+31"},
                                           FormatCase{1.0e307, "  0.10000000+308"},
                                           FormatCase{1.0e-100, "  0.10000000E-99"},
                                           FormatCase{2.5e-101, "  0.25000000-100"}));

TEST_F(ConfigTest, AllDefaultsWriteTheHeaderAlone) {
    const fs::path file = dir / "custom.cnf";
    ::setenv("KESMO64_CNF_FILE", file.c_str(), 1);
    EXPECT_EQ(put(), 0);
    EXPECT_EQ(readFile(file), "! KESMO Custom Configuration Data:\n");
    EXPECT_EQ(fieldText(state->CNFPATH), file.string());
}

TEST_F(ConfigTest, WritesOnlyChangedValuesAndReadsThemBack) {
    const fs::path file = dir / "custom.cnf";
    ::setenv("KESMO64_CNF_FILE", file.c_str(), 1);
    ASSERT_EQ(set("ILFTOL", 0, 1.0e-5), 0);
    ASSERT_EQ(set("ITRLIM", 500), 0);
    ASSERT_EQ(set("HURDLE", 1, 12.5), 0);
    ASSERT_EQ(set("LINLEN", 120), 0);
    ASSERT_EQ(set("MTMODE", 3), 0);
    ASSERT_EQ(set("GLBVBD", 0, 1.0e307), 0);
    // XSOLVR's module path, blanks and all.
    std::strcpy(state->XSOLVRTEXT, "/opt/outside solvers/libxs.so");
    ASSERT_EQ(set("XSOLVR", 3), 0);
    ASSERT_EQ(set("BASEYR", -5), 0);
    ASSERT_EQ(put(), 0);
    EXPECT_EQ(readFile(file),
              "! KESMO Custom Configuration Data:\n"
              "ILFTOL=  0.10000000E-04\n"
              "ITRLIM=  500\n"
              "HURDLE=   12.500000    \n"
              "LINLEN=  120\n"
              "GLBVBD=  0.10000000+308\n"
              "MTMODE=  3\n"
              "XSOLVR=  3 /opt/outside solvers/libxs.so\n"
              "BASEYR=  -5\n");

    DEFPARAM(state.get());
    std::int32_t exists = 0, err = 9;
    get(exists, err);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fieldText(state->CNFPATH), file.string());
    const OptionCopies& c = state->OPTIONCOPIES;
    EXPECT_EQ(c.ILFTOL, 1.0e-5);
    EXPECT_EQ(c.ITRLIM, 500);
    EXPECT_EQ(c.HURDLEFLAG, 1);
    EXPECT_EQ(c.HURDLE, 12.5);
    EXPECT_EQ(c.LINLEN, 120);
    EXPECT_EQ(c.MTMODE, 3);
    EXPECT_EQ(c.GLBVBD, 1.0e307);
    EXPECT_EQ(c.XSOLVR, 3);
    EXPECT_EQ(c.BASEYR, -5);
    EXPECT_EQ(fieldText(state->XSOLVRTEXT), "/opt/outside solvers/libxs.so");
    // The file taken is named in the output.
    EXPECT_NE(testhost::output().find(" Parameters read from configuration file:\n   " +
                                      file.string() + "\n"),
              std::string::npos)
        << testhost::output();
}

TEST_F(ConfigTest, AValueBackAtItsDefaultLeavesTheFile) {
    const fs::path file = dir / "custom.cnf";
    ::setenv("KESMO64_CNF_FILE", file.c_str(), 1);
    set("ITRLIM", 500);
    set("TIMLIM", 60);
    ASSERT_EQ(put(), 0);
    set("ITRLIM", 0);
    ASSERT_EQ(put(), 0);
    EXPECT_EQ(readFile(file), "! KESMO Custom Configuration Data:\nTIMLIM=  60\n");
    // The file is replaced whole: nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(ConfigTest, QuietOutputLevelNamesNoFile) {
    const fs::path file = dir / "custom.cnf";
    writeFile(file, "TERSEO=  2\n");
    ::setenv("KESMO64_CNF_FILE", file.c_str(), 1);
    std::int32_t exists = 0, err = 0;
    get(exists, err);
    EXPECT_EQ(state->OPTIONCOPIES.OUTLEVEL, 2);
    EXPECT_EQ(testhost::output(), "");
}

struct ReadCase {
    const char* name;
    std::string file;
    std::int32_t err;
    std::int32_t itrlim;
    std::int32_t timlim;
    std::int32_t linlen;
};

class ConfigLines : public ConfigTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigLines, AreAppliedOrSkipped) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(read(c.file), c.err);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, c.itrlim);
    EXPECT_EQ(state->OPTIONCOPIES.TIMLIM, c.timlim);
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, c.linlen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLines,
    ::testing::Values(
        ReadCase{"LowerCaseNameIsIgnored", "ITRLIM=  500\nitrlim=  7\n", 0, 500, 0, 85},
        ReadCase{"CommentsAndUnknownNames",
                 "! KESMO Custom Configuration Data:\nFOOBAR=  1\n\n   ITRLIM=  4\n", 0, 0, 0, 85},
        ReadCase{"AnyCharacterForTheEqualsSign", "ITRLIM:  42 trailing words\n", 0, 42, 0, 85},
        ReadCase{"ItemEndsAtCommaOrSlash", "ITRLIM= 42,9\nTIMLIM= 8/9\n", 0, 42, 8, 85},
        ReadCase{"WindowsLineEnds", "ITRLIM=  42\r\nTIMLIM=  3\r\n", 0, 42, 3, 85},
        ReadCase{"ValueOutOfRange", "LINLEN=  10\nITRLIM=  5\n", 1, 5, 0, 85},
        ReadCase{"FractionForAnInteger", "ITRLIM=  2.5\nTIMLIM=  1\n", 1, 0, 1, 85},
        ReadCase{"WordForANumber", "ITRLIM=  many\n", 1, 0, 0, 85},
        // A name without a value cannot be applied, and the lines after it still are.
        ReadCase{"EmptyValueDoesNotEndTheFile", "TIMLIM=\nITRLIM=  9\n", 1, 9, 0, 85}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, RejectedValuePrintsTheRangeMessage) {
    EXPECT_EQ(read("LINLEN=  10\n"), 1);
    EXPECT_EQ(state->LASTERRNO, 129);
    EXPECT_EQ(state->ERRINT1, param::LINLEN);
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, 85);
}

TEST_F(ConfigTest, HurdleAndExponentsAreRead) {
    EXPECT_EQ(read("HURDLE=   12.500000    \n"
                   "ILFTOL=  0.30000000E-06\n"
                   "GLBVBD=  0.10000000+308\n"
                   "LNBIGM=  2.5D3\n"),
              0);
    EXPECT_EQ(state->OPTIONCOPIES.HURDLEFLAG, 1);
    EXPECT_EQ(state->OPTIONCOPIES.HURDLE, 12.5);
    EXPECT_DOUBLE_EQ(state->OPTIONCOPIES.ILFTOL, 3.0e-7);
    EXPECT_DOUBLE_EQ(state->OPTIONCOPIES.GLBVBD, 1.0e307);
    EXPECT_DOUBLE_EQ(state->OPTIONCOPIES.LNBIGM, 2500.0);
}

TEST_F(ConfigTest, ModulePathsOfAnyLengthRoundTrip) {
    const std::string longPath = "/opt/" + std::string(400, 'x') + "/lib,solver.so";
    EXPECT_EQ(read("XSOLVR=  2 " + longPath + "\nITRLIM=  3\n"), 0);
    EXPECT_EQ(state->OPTIONCOPIES.XSOLVR, 2);
    EXPECT_EQ(fieldText(state->XSOLVRTEXT), longPath);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, 3);

    EXPECT_EQ(read("XSOLVR=  4 '/quoted path/lib.so'\n"), 0);
    EXPECT_EQ(fieldText(state->XSOLVRTEXT), "/quoted path/lib.so");
    // Code 0 clears the path; a rejected code keeps the old one.
    EXPECT_EQ(read("XSOLVR=  9 /other.so\n"), 1);
    EXPECT_EQ(fieldText(state->XSOLVRTEXT), "/quoted path/lib.so");
    EXPECT_EQ(read("XSOLVR=  0\n"), 0);
    EXPECT_EQ(fieldText(state->XSOLVRTEXT), "");
}

TEST_F(ConfigTest, ReadingStartsFromTheWorkingCopies) {
    state->OPTIONCOPIES.TIMLIM = 77;  // changed by other code, not yet in the table
    EXPECT_EQ(read("ITRLIM=  5\n"), 0);
    EXPECT_EQ(state->OPTIONCOPIES.TIMLIM, 77);
    EXPECT_EQ(state->PARAMIVAL[param::TIMLIM], 77);
}

TEST_F(ConfigTest, MissingFileIsNoError) {
    char path[KSM_TEXTLEN + 1] = {};
    std::strcpy(path, (dir / "absent.cnf").c_str());
    std::int32_t exists = 9, err = 9;
    READCONFIG(state.get(), path, &exists, &err);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(err, 0);
}

TEST_F(ConfigTest, SearchOrderAndFallbacks) {
    const fs::path home = dir / "home", second = dir / "second", first = dir / "first";
    fs::create_directories(home);
    fs::create_directories(second);
    fs::create_directories(first);
    writeFile(home / "KESMO.CNF", "ITRLIM=  1\n");
    writeFile(second / "KESMO.CNF", "ITRLIM=  2\n");
    writeFile(first / "KESMO.CNF", "ITRLIM=  3\n");
    std::string d1 = first.string(), d2 = second.string();
    d1.resize(260, '\0');
    d2.resize(260, '\0');
    std::int32_t len = 260, exists = 0, err = 0;

    // A missing KESMO64_CNF_FILE falls through to the home folder.
    ::setenv("KESMO64_CNF_FILE", (dir / "absent.cnf").c_str(), 1);
    ::setenv("KESMO64_HOME", home.c_str(), 1);
    GETCONFIG(state.get(), d1.c_str(), d2.c_str(), &len, &exists, &err);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, 1);
    EXPECT_EQ(fieldText(state->CNFPATH), (home / "KESMO.CNF").string());

    // A home value of 512 characters or more is ignored: the second folder comes next.
    ::setenv("KESMO64_HOME", (home.string() + "/" + std::string(600, 'a')).c_str(), 1);
    GETCONFIG(state.get(), d1.c_str(), d2.c_str(), &len, &exists, &err);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, 2);
    EXPECT_EQ(fieldText(state->CNFPATH), (second / "KESMO.CNF").string());

    fs::remove(second / "KESMO.CNF");
    ::unsetenv("KESMO64_HOME");
    GETCONFIG(state.get(), d1.c_str(), d2.c_str(), &len, &exists, &err);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, 3);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(err, 0);

    char where[KSM_TEXTLEN] = {};
    GETCFGLOC(state.get(), where);
    EXPECT_EQ(std::string(where), (first / "KESMO.CNF").string());
}

TEST_F(ConfigTest, ErrorsInAFileAreReportedWhenTheSearchGoesOn) {
    const fs::path file = dir / "bad.cnf";
    writeFile(file, "ITRLIM=  4\nLINLEN=  10\n");
    ::setenv("KESMO64_CNF_FILE", file.c_str(), 1);
    std::int32_t exists = 0, err = 0;
    get(exists, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, 4);  // its good lines stand
    EXPECT_EQ(fieldText(state->CNFPATH), "");
    char where[KSM_TEXTLEN] = {'x'};
    GETCFGLOC(state.get(), where);
    EXPECT_EQ(std::string(where), "");
}

TEST_F(ConfigTest, EmptyFoldersMeanTheWorkingFolderOnce) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    writeFile("KESMO.CNF", "LINLEN=  5\n");
    char none[KSM_TEXTLEN] = {};
    std::int32_t len = 260, exists = 0, err = 0;
    GETCONFIG(state.get(), none, none, &len, &exists, &err);
    fs::current_path(previous);
    EXPECT_EQ(err, 1);
    const std::string& out = testhost::output();
    EXPECT_EQ(out.find("The parameter value is not valid."),
              out.rfind("The parameter value is not valid."));
    EXPECT_NE(out.find("The parameter value is not valid."), std::string::npos);
}

TEST_F(ConfigTest, PutConfigPlaces) {
    // Nothing in use: the first place that can be written becomes the file in use.
    ::setenv("KESMO64_CNF_FILE", (dir / "no such folder" / "x.cnf").c_str(), 1);
    ::setenv("KESMO64_HOME", dir.c_str(), 1);
    EXPECT_EQ(put(), 0);
    EXPECT_EQ(fieldText(state->CNFPATH), (dir / "KESMO.CNF").string());
    EXPECT_TRUE(fs::exists(dir / "KESMO.CNF"));

    // The file in use is the only place tried.
    std::strcpy(state->CNFPATH, (dir / "gone" / "KESMO.CNF").c_str());
    EXPECT_EQ(put(), -1);
    EXPECT_EQ(fieldText(state->CNFPATH), (dir / "gone" / "KESMO.CNF").string());

    // No place can be written: the path is emptied.
    state->CNFPATH[0] = '\0';
    ::unsetenv("KESMO64_HOME");
    EXPECT_EQ(put(), -1);
    EXPECT_EQ(fieldText(state->CNFPATH), "");
}

TEST_F(ConfigTest, WriteConfigModes) {
    char path[KSM_TEXTLEN + 1] = {};
    std::strcpy(path, (dir / "w.cnf").c_str());
    std::int32_t mode = 0, result = 9;
    WRITECONFIG(state.get(), &mode, path, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(fs::exists(dir / "w.cnf"));
    mode = -1;
    WRITECONFIG(state.get(), &mode, path, &result);
    EXPECT_EQ(result, -1);
    mode = 0;
    set("ITRLIM", 8);
    WRITECONFIG(state.get(), &mode, path, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(readFile(dir / "w.cnf"), "! KESMO Custom Configuration Data:\nITRLIM=  8\n");
}

TEST(ConfigPaths, JoinPath) {
    struct Case {
        std::string dir;
        const char* joined;
    };
    for (const Case& c : {Case{"", "KESMO.CNF"}, Case{"/etc/kesmo", "/etc/kesmo/KESMO.CNF"},
                          Case{"/etc/kesmo/", "/etc/kesmo/KESMO.CNF"}, Case{"    ", "KESMO.CNF"}}) {
        std::string dir = c.dir;
        dir.resize(260, '\0');
        std::int32_t len = 260;
        char name[17] = "KESMO.CNF       ";
        char result[KSM_TEXTLEN + 1];
        result[KSM_TEXTLEN] = 'x';
        JOINPATH(dir.c_str(), &len, name, result);
        EXPECT_EQ(std::string(result), c.joined) << c.dir;
        EXPECT_EQ(result[KSM_TEXTLEN - 1], ' ');
        EXPECT_EQ(result[KSM_TEXTLEN], 'x');  // 800 characters exactly
    }
}

TEST(ConfigPaths, BlankAfterNul) {
    char text[8] = {'a', 'b', '\0', 'x', 'y', '\0', 'z', 'w'};
    std::int32_t len = 8;
    BLANKAFTERNUL(text, &len);
    EXPECT_EQ(std::string(text, 8), std::string("ab\0     ", 8));
}

TEST_F(ConfigTest, TableExchangeRoundTrip) {
    std::int32_t count = 0;
    std::vector<std::int32_t> types(139), iv(139), idef(139), imin(139), imax(139);
    std::vector<double> dv(139), ddef(139), dmin(139), dmax(139);
    state->OPTIONCOPIES.ITRLIM = 77;  // a working copy changed by other code
    RETTOLS(state.get(), &count, types.data(), dv.data(), ddef.data(), dmin.data(), dmax.data(),
            iv.data(), idef.data(), imin.data(), imax.data());
    ASSERT_EQ(count, 139);
    EXPECT_EQ(types[0], 2);
    EXPECT_EQ(types[15], 0);
    EXPECT_EQ(types[21], 1);
    EXPECT_EQ(iv[8], 77);
    EXPECT_EQ(idef[21], 85);
    EXPECT_EQ(imin[21], 64);
    EXPECT_EQ(imax[21], 800);
    EXPECT_EQ(imax[8], -1);
    EXPECT_EQ(ddef[0], 3.0e-6);
    EXPECT_EQ(dmax[0], -1.0);
    EXPECT_EQ(dmax[110], -1.0);  // integer parameters from 111 on

    iv[21] = 10;      // not range-checked
    dv[1] = 2.0e-7;
    iv[134] = 0;
    RECTOLS(state.get(), &count, dv.data(), iv.data());
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, 10);
    EXPECT_EQ(state->OPTIONCOPIES.FLFTOL, 2.0e-7);
    EXPECT_EQ(state->OPTIONCOPIES.ITRLIM, 77);

    std::vector<std::int32_t> iv2(139);
    std::vector<double> dv2(139);
    RETTOLS(state.get(), &count, types.data(), dv2.data(), ddef.data(), dmin.data(), dmax.data(),
            iv2.data(), idef.data(), imin.data(), imax.data());
    EXPECT_EQ(iv2, iv);
    EXPECT_EQ(dv2, dv);

    // A count beyond the table is held to it.
    std::int32_t tooMany = 500;
    RECTOLS(state.get(), &tooMany, dv.data(), iv.data());
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, 10);
}

TEST_F(ConfigTest, GeneratorSnapshot) {
    SAVEGENPARAMS(state.get());
    EXPECT_EQ(PARAMSCHANGED(state.get()), 0);
    set("ITRLIM", 50);  // not a generator parameter
    EXPECT_EQ(PARAMSCHANGED(state.get()), 0);
    set("LNBIGM", 0, 5.0);
    EXPECT_EQ(PARAMSCHANGED(state.get()), -1);
    SAVEGENPARAMS(state.get());
    set("BNPBLK", -1);
    EXPECT_EQ(PARAMSCHANGED(state.get()), -1);
    SAVEGENPARAMS(state.get());
    state->APIOVRCHANGED = -1;
    EXPECT_EQ(PARAMSCHANGED(state.get()), -1);
    state->APIOVRCHANGED = 0;
    // The table is compared, not the working copies.
    state->OPTIONCOPIES.CHKDUP = 1;
    EXPECT_EQ(PARAMSCHANGED(state.get()), 0);
}

TEST_F(ConfigTest, FreezeReportsTheFileWritten) {
    const fs::path file = dir / "frozen.cnf";
    ::setenv("KESMO64_CNF_FILE", file.c_str(), 1);
    set("TIMLIM", 30);
    FREEZE(nullptr, state.get());
    EXPECT_EQ(testhost::output(),
              "\n Parameters successfully saved to file:\n   " + file.string() + "\n\n");
    EXPECT_EQ(readFile(file), "! KESMO Custom Configuration Data:\nTIMLIM=  30\n");

    std::strcpy(state->CNFPATH, (dir / "gone" / "x.cnf").c_str());
    testhost::clear();
    FREEZE(nullptr, state.get());
    EXPECT_EQ(state->LASTERRNO, 131);
}
