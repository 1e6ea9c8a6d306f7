// The desktop program's -o, -l and -t switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/app/command_line_switches.h"
#include "frontend/app/kesmo_app.h"

namespace {
// Runs argument lists through the application's command-line parser and checks which paths the
// three switches stored and what was left for the platform. parse() builds an argv with a program
// name in front, parses it and copies the outcome into a Parsed. The three pointers in a Parsed
// refer to static strings inside parse(), so they show that result only until the next parse()
// call; each test compares before parsing again.
struct Parsed {
    const char* open;
    const char* log;
    const char* take;
    std::string plain;
    bool embedded;
};

Parsed parse(std::vector<std::string> args) {
    CKESMOApp app;
    std::vector<char*> argv;
    std::string program = "kesmo64";
    argv.push_back(program.data());
    // The pointers refer to the strings of the by-value args, so argv is valid only within this
    // call.
    for (auto& a : args) argv.push_back(a.data());
    CXCommandLineInfo info(app);
    app.ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
    static std::string open, log, take;
    // The marker keeps a switch that was not given apart from one given with an empty value: "-o"
    // alone yields "", no -o yields "<null>".
    open = app.m_pszOpenPath ? app.m_pszOpenPath.get() : "<null>";
    log = app.m_pszLogPath ? app.m_pszLogPath.get() : "<null>";
    take = app.m_pszTakePath ? app.m_pszTakePath.get() : "<null>";
    return {open.c_str(), log.c_str(), take.c_str(), info.m_strFileName, info.m_bRunEmbedded};
}
}  // namespace

TEST(AppSwitches, ValuesByLetter) {
    struct Case {
        std::vector<std::string> args;
        const char* open;
        const char* log;
        const char* take;
        const char* plain;
    };
    const Case cases[] = {
        {{"-oD:\\models\\plan.km4"}, "D:\\models\\plan.km4", "<null>", "<null>", ""},
        {{"/T script.ktf"}, "<null>", "<null>", "script.ktf", ""},
        {{"-Lrun.log", "-tgo.ktf"}, "<null>", "run.log", "go.ktf", ""},
        // The value is the rest of the argument: a separate argument is a plain parameter.
        {{"-o", "model.km4"}, "", "<null>", "<null>", "model.km4"},
        // Only the first letter decides.
        {{"-log.txt"}, "<null>", "og.txt", "<null>", ""},
        {{"- t  a b.ktf"}, "<null>", "<null>", "a b.ktf", ""},
        {{"-tname\"rest"}, "<null>", "<null>", "name", ""},
        // A switch given twice keeps the second value.
        {{"-tfirst", "-tsecond"}, "<null>", "<null>", "second", ""},
        {{"plain.km4", "-x"}, "<null>", "<null>", "<null>", "plain.km4"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // Names the case's first argument in a failure message.
        SCOPED_TRACE(c.args.front());
        EXPECT_STREQ(p.open, c.open);
        EXPECT_STREQ(p.log, c.log);
        EXPECT_STREQ(p.take, c.take);
        EXPECT_EQ(p.plain, c.plain);
    }
}

TEST(AppSwitches, LongValueKeeps255Characters) {
    const std::string value(300, 'a');
    const Parsed p = parse({"-o" + value});
    // Of the 300 characters the last 45 are cut off; the value is shortened, not refused.
    EXPECT_EQ(std::string(p.open), value.substr(0, 255));
}

TEST(AppSwitches, PlatformSwitchesReachThePlatformParser) {
    EXPECT_TRUE(parse({"-Embedding"}).embedded);
    EXPECT_TRUE(parse({"/embedding"}).embedded);
    // Automation does not count as embedded, and the -t after it is still read.
    const Parsed p = parse({"-Automation", "-tx.ktf"});
    EXPECT_FALSE(p.embedded);
    EXPECT_STREQ(p.take, "x.ktf");
}
