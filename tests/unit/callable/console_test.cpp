// The console layer of the callable engine build: output lines, message capture and the
// command lines read from the caller's script and from command files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "callable/environment.h"
#include "callable/kesmo_callable.h"
#include "engine/core/command_input.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"

extern "C" {
// These two are declared by hand. C linkage carries no parameter types, so the linker would not
// notice if a signature here stopped matching its definition.
std::int32_t MARKASZUMRAMODEL(void* state);
std::int32_t SETPANE0LOCK2(void* state, const char* text, std::int32_t* length);
}

namespace {

struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};

// Owns an environment per test and drives its console routines directly on the state. The
// environment has to be declared before the state pointer, which is borrowed from it and read
// during initialisation.
struct Console : ::testing::Test {
    std::unique_ptr<ZSenvKsm, EnvDeleter> env{ZScreateEnvKsm()};
    KSMTYPE* state = env->state.get();
    std::string script;

    void SetUp() override { state->OPTIONCOPIES.LINLEN = 80; }

    // The reader keeps a bare pointer into the text, so the text is first copied into a member
    // that lives as long as the fixture. Another feed replaces the script and starts at its
    // beginning.
    void feed(const std::string& text) {
        script = text;
        env->readPos = script.c_str();
    }

    // Reads one command line the way the command processor asks for its next command.
    std::string nextCommand() {
        // Without a current line, the next request has to read one. CMDREQUEST marks the request
        // as one for a command, which decides what the end of the script yields: QUIT here, a
        // blank answer for other questions.
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        state->CMDREQUEST = 1;
        askLine(": ", 1);
        state->CMDREQUEST = 0;
        return current();
    }
    // The prompt's length is given in pairs of characters: 1 for "? " and 6 for the twelve
    // characters of "Trace level?". Line and cursor are left as they are, so a call may just move
    // on to the next word.
    void askLine(const char* prompt, std::int32_t pairs) {
        std::int32_t comments = 1;
        GETCMDLINE(state, prompt, &pairs, state->CMDLINE, &state->LINECAP, &state->CMDCURSOR,
                   &state->CMDLEN, &comments);
    }
    // The text is taken by its length, without relying on a terminating NUL in the line buffer.
    std::string current() const { return std::string(state->CMDLINE, static_cast<std::size_t>(state->CMDLEN)); }
};

// Everything written to a file channel.
struct FileChannel {
    // The file must be declared before the channel, which is made from it. The destructor closes
    // it, so no channel in the state may still refer to it afterwards.
    std::FILE* file = std::tmpfile();
    OUTCHANNEL channel = streamChannel(file);
    ~FileChannel() { std::fclose(file); }
    std::string text() const {
        // A stream that was just written to must be flushed or repositioned before it is read.
        std::fflush(file);
        std::rewind(file);
        std::string s;
        for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
        return s;
    }
};

TEST_F(Console, LinesLoseTrailingBlanksAndStopAtTheWidthOrANul) {
    struct Case {
        std::string text;
        std::int32_t width;
        std::string written;
    };
    // Cutting to the width comes before trimming: "ABC DEFG" at width 4 becomes "ABC " and then
    // "ABC". A width of 0 sets no limit. The text with a NUL inside needs its length given, as the
    // literal alone would end at "AB".
    const std::vector<Case> cases = {
        {"ABC   ", 80, "ABC\n"},
        {"      ", 80, "\n"},
        {std::string("AB\0CD", 5), 80, "AB\n"},
        {"ABCDEFGH", 4, "ABCD\n"},
        {"ABC DEFG", 4, "ABC\n"},
        {"XYZ", 0, "XYZ\n"},
    };
    for (const Case& c : cases) {
        FileChannel out;
        state->OPTIONCOPIES.LINLEN = c.width;
        PUTLINE(state, &out.channel, c.text.data(), static_cast<std::int32_t>(c.text.size()));
        EXPECT_EQ(out.text(), c.written) << "'" << c.text << "' at width " << c.width;
    }
}

TEST_F(Console, TextEndsTheLineOnlyWhenAsked) {
    FileChannel out;
    std::int32_t no = 0, yes = 1;
    PUTTEXT(state, &out.channel, "Solving", 7, &no);
    PUTTEXT(state, &out.channel, "...", 3, &yes);
    EXPECT_EQ(out.text(), "Solving...\n");
}

// A fault later in the run loses nothing written to a file: each line is out at once.
TEST_F(Console, EveryLineToAFileIsWrittenThrough) {
    const auto path = std::filesystem::temp_directory_path() / "kesmo_console_line_through.txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    OUTCHANNEL channel = streamChannel(file);
    // Reads the file through a second stream, which sees just what has left the writer's buffer.
    // It has to be called while the writer is still open, since closing would flush the buffer and
    // hide a delay.
    const auto onDisk = [&] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    PUTLINE(state, &channel, "FIRST", 5);
    EXPECT_EQ(onDisk(), "FIRST\n");
    std::int32_t noEnd = 0, end = 1;
    PUTTEXT(state, &channel, "SEC", 3, &noEnd);
    PUTTEXT(state, &channel, "OND", 3, &end);
    EXPECT_EQ(onDisk(), "FIRST\nSECOND\n");
    std::fclose(file);
    std::filesystem::remove(path);
}

TEST_F(Console, ChannelZeroIsStandardOutputEvenWhileALogIsOpen) {
    FileChannel log;
    state->SCREENCHANNEL = state->CUROUTPUT = log.channel;
    OUTCHANNEL zero = 0;
    testing::internal::CaptureStdout();
    PUTLINE(state, &zero, " to the terminal", 16);
    PUTLINE(state, &state->SCREENCHANNEL, " to the log", 11);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " to the terminal\n");
    EXPECT_EQ(log.text(), " to the log\n");
    // The log file is closed when the test body ends, before the environment is deleted, so the
    // state must not keep its channel.
    state->SCREENCHANNEL = state->CUROUTPUT = 0;
}

struct Received {
    std::vector<std::pair<int, std::string>> messages;
};
void onError(pZSenvKsm, void* userData, int number, const char* text) {
    static_cast<Received*>(userData)->messages.emplace_back(number, text);
}

TEST_F(Console, ACapturedMessageReachesTheErrorCallbackLineByLine) {
    Received received;
    ZSsetCallbackErrorKsm(env.get(), onError, &received);
    FileChannel out;
    std::int32_t on = 1, off = 0;
    // The number is set before recording starts and is handed to the callback when recording is
    // switched off.
    state->CAPTUREBUFFER.ERRNUM = 117;
    RECORD(state, &on);
    PUTLINE(state, &out.channel, "  Invalid command: FOO   ", 25);
    PUTLINE(state, &out.channel, "", 0);
    PUTLINE(state, &out.channel, " Type 'COM' to see valid commands.", 34);
    RECORD(state, &off);
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages[0].first, 117);
    // Captured lines lose their trailing blanks and end in CR LF, and an empty line arrives as a
    // single blank.
    EXPECT_EQ(received.messages[0].second,
              "  Invalid command: FOO\r\n \r\n Type 'COM' to see valid commands.\r\n");
    EXPECT_EQ(state->CAPTUREBUFFER.FLAG, 0);
    EXPECT_EQ(state->CAPTUREBUFFER.LENGTH, 0);
    // Lines written outside a message are not captured.
    PUTLINE(state, &out.channel, "later", 5);
    EXPECT_EQ(state->CAPTUREBUFFER.LENGTH, 0);
}

TEST_F(Console, ALongMessageIsCutToTheCaptureText) {
    Received received;
    ZSsetCallbackErrorKsm(env.get(), onError, &received);
    // The default width of 80 would cut the 700-character lines before they could fill the capture
    // text.
    state->OPTIONCOPIES.LINLEN = 800;
    FileChannel out;
    const std::string line(700, 'M');
    std::int32_t on = 1, off = 0;
    RECORD(state, &on);
    for (int i = 0; i < 8; ++i) PUTLINE(state, &out.channel, line.c_str(), 700);
    EXPECT_LE(state->CAPTUREBUFFER.LENGTH, KSM_CAPTURELEN - 1);
    RECORD(state, &off);
    ASSERT_EQ(received.messages.size(), 1u);
    const std::string& text = received.messages[0].second;
    EXPECT_LE(text.size(), 4095u);
    EXPECT_EQ(text.substr(0, 702), line + "\r\n");
    // Five whole lines fit; the sixth is cut to the room left, and the rest is dropped.
    EXPECT_EQ(text.size(), 4093u + 2u);
    EXPECT_EQ(out.text().size(), 8u * 701u) << "the output itself is complete";
}

TEST_F(Console, StatusTextsBecomeOutputLines) {
    FileChannel log;
    state->SCREENCHANNEL = log.channel;
    testing::internal::CaptureStdout();
    std::int32_t total = 10;
    KSBPOST(state, &total, " Scalarizing model ...");
    // The length of 8 takes in the seven characters of " Pane 0" and the NUL behind them. The line
    // must end at that NUL.
    std::int32_t length = 8;
    SETPANE0LOCK2(state, " Pane 0\0garbage", &length);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Scalarizing model ...\n Pane 0\n");
    EXPECT_EQ(log.text(), " Scalarizing model ...\n Pane 0\n");
    state->SCREENCHANNEL = 0;
}

TEST_F(Console, CommandLinesComeFromTheScriptInUpperCase) {
    feed("take model.ksm\n! a comment line\n\ngo\n");
    EXPECT_EQ(nextCommand(), "TAKE MODEL.KSM");
    EXPECT_EQ(state->CMDCURSOR, 1);
    // The line is kept a second time as it was typed, beside the upper-case form that commands are
    // read from.
    EXPECT_EQ(std::string(state->CMDLINEORIG, 14), "take model.ksm");
    // The next word on the same line, without reading.
    askLine("? ", 1);
    // The cursor counts from 1: "TAKE " fills columns 1 to 5, so the second word starts at 6.
    EXPECT_EQ(state->CMDCURSOR, 6);
    // The comment line was passed over on the way, while the blank line behind it counts as an
    // answer.
    EXPECT_EQ(nextCommand(), "") << "an empty line of the script is a line";
    EXPECT_EQ(nextCommand(), "GO");
}

TEST_F(Console, TheEndOfTheScriptIsQuitForTheCommandProcessorAndBlankForQuestions) {
    feed("");
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    askLine("Trace level?", 6);
    EXPECT_EQ(state->CMDLEN, 0) << "a question gets a blank answer";
    EXPECT_EQ(nextCommand(), "QUIT");
    EXPECT_EQ(state->CMDCURSOR, 1);
}

TEST_F(Console, AReaderThatKeepsAskingAfterTheScriptIsEnded) {
    feed("MODEL:\n");
    EXPECT_EQ(nextCommand(), "MODEL:");
    std::vector<std::string> answers;
    // The first eight requests past the end get blank answers and the ninth gets END, which lets a
    // reader that waits for END finish. The command processor still gets QUIT afterwards.
    for (int i = 0; i < 10; ++i) {
        state->CMDLEN = 0;
        askLine("? ", 1);
        answers.push_back(current());
    }
    EXPECT_EQ(answers[0], "");
    EXPECT_EQ(answers[7], "");
    EXPECT_EQ(answers[8], "END");
    EXPECT_EQ(nextCommand(), "QUIT");
}

TEST_F(Console, PromptsOfMoreThanOnePairGoToStandardOutput) {
    feed("5\n");
    testing::internal::CaptureStdout();
    state->CMDLEN = 0;
    askLine("Trace level?", 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Trace level?\n");
    EXPECT_EQ(current(), "5");
}

TEST_F(Console, EchoShowsThePromptInFrontOfTheLine) {
    feed("look all\n");
    state->OPTIONCOPIES.ECHOIN = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(nextCommand(), "LOOK ALL");
    // The echo shows the line as typed, not in upper case. The one-pair prompt appears here
    // because of the echo.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ": look all\n");
}

TEST_F(Console, CommandFilesAreReadUntilTheyEnd) {
    const auto path = std::filesystem::temp_directory_path() / "kesmo_console_take.ktf";
    {
        // Binary mode keeps the CR LF as written on every platform. The last line has 900
        // characters and no line end, so it tests the length limit and the end of the file
        // together.
        std::ofstream f(path, std::ios::binary);
        f << "first\r\n\tsecond line\n" << std::string(900, 'x');
    }
    feed("from script\n");
    std::int32_t pool = 0;
    // From here lines come from the file, and the script fed above waits until the file has ended.
    TAKE(&pool, state, path.string().c_str());
    ASSERT_EQ(state->TAKEDEPTH, 1);
    EXPECT_EQ(nextCommand(), "FIRST");
    EXPECT_EQ(nextCommand(), " SECOND LINE") << "the tab became a blank";
    // The cursor stands on the first word, behind the leading blank.
    EXPECT_EQ(state->CMDCURSOR, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nextCommand(), std::string(800, 'X')) << "an overlength command line is cut";
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[Error Code:    3]"), std::string::npos);
    EXPECT_EQ(state->CMDLINEMORE, 0) << "its rest is dropped, not read as further commands";
    EXPECT_EQ(nextCommand(), "") << "the end of the last file is an empty line";
    EXPECT_EQ(state->TAKEDEPTH, 0);
    // Ending the last file also switches the input back to the console, so the next command
    // continues with the script.
    EXPECT_EQ(state->CMDINPUT, state->CONSOLECHANNEL);
    EXPECT_EQ(nextCommand(), "FROM SCRIPT");
    std::filesystem::remove(path);
}

TEST_F(Console, APauseReadsTheNextLineAsTheCurrentCommandLine) {
    feed("solu\n");
    std::int32_t length = 5, count = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(PAWS(state, "Press", &length, &count), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Press\n");
    // The count passed in comes back one higher, 6 after 5.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(current(), "SOLU");
}

TEST_F(Console, TheOlderSyntaxQuestionIsAnsweredFromTheScript) {
    struct Case {
        std::string script;
        std::int32_t result;
    };
    // An answer that starts with y in either case means yes, whatever follows. Other answers, and
    // the end of the script, mean no.
    for (const Case& c : {Case{"y\n", -1}, Case{"Yes please\n", -1}, Case{"no\n", 0}, Case{"", 0}}) {
        feed(c.script);
        // A line with its cursor on GO is already current. The question must read a new line
        // instead of taking GO as its answer.
        std::strcpy(state->CMDLINE, "GO");
        state->CMDLEN = 2;
        state->CMDCURSOR = 1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(MARKASZUMRAMODEL(state), c.result) << "'" << c.script << "'";
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n The model appears to be using ZUMRA syntax.\n"
                  " Do you wish to process it using the ZUMRA compiler?\n\n");
    }
}

// Yes is reported as -1, as with the question above, so a comparison with 1 would fail.
TEST(CallableBuild, IsTheCallableBuild) { EXPECT_EQ(ISAPIBUILD(), -1); }

}  // namespace
