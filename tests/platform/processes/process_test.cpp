/*
 * Runs real programs through the POSIX runner to check exit codes, a killing signal, start
 * failures, argument passing and the working folder. It also checks that the fake runner records
 * each call and answers from its script in order. Each test works in its own temporary folder.
 */
#include "platform/processes/process.h"

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    test_support::TempFolder folder_{"process_test"};
    // Members are initialised in declaration order, so folder_ must stay above dir_, which reads
    // its path.
    const fs::path dir_ = folder_.path();
};

TEST_F(ProcessTest, ExitCodesAndPrograms) {
    // The file is made by ofstream, so it lacks the execute permission and cannot be started.
    std::ofstream(dir_ / "not-executable") << "#!/bin/sh\nexit 0\n";
    struct Case {
        std::vector<std::string> argv;
        bool started;
        int exitCode;
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "exit 0"}, true, 0},
        {{"/bin/sh", "-c", "exit 3"}, true, 3},
        {{"sh", "-c", "exit 3"}, true, 3},  // a bare name is looked up in PATH
        {{"/no/such/program"}, false, -1},
        {{"no-such-program-in-path-xyz"}, false, -1},
        {{(dir_ / "not-executable").string()}, false, -1},
        {{}, false, -1},
    };
    plat::PosixProcessRunner runner;
    for (const Case& c : cases) {
        plat::ProcessResult r = runner.RunAndWait(c.argv);
        std::string what = c.argv.empty() ? "(empty)" : c.argv.back();
        EXPECT_EQ(r.started, c.started) << what;
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        // A failure to start must come with an error text, and a started run must have none.
        EXPECT_EQ(r.error.empty(), c.started) << what;
    }

    // The shell kills itself, so the result reports the signal instead of an exit.
    plat::ProcessResult killed = runner.RunAndWait({"/bin/sh", "-c", "kill -9 $$"});
    EXPECT_TRUE(killed.started);
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_FALSE(killed.Succeeded());
}

TEST_F(ProcessTest, ArgumentsReachTheProgramUntouchedInItsFolder) {
    const std::string tricky = "a b; $(touch pwned) \"q\" *";
    plat::PosixProcessRunner runner;
    plat::ProcessResult r = runner.RunAndWait(
        {"/bin/sh", "-c", "printf '%s' \"$1\" > out; pwd > where", "sh", tricky}, dir_);
    ASSERT_TRUE(r.Succeeded()) << r.error;
    EXPECT_EQ(Read(dir_ / "out"), tricky);
    // The path is canonical because pwd prints the resolved folder, and the temporary folder's
    // path may go through a symbolic link.
    EXPECT_EQ(Read(dir_ / "where"), fs::canonical(dir_).string() + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));

    // A working folder that does not exist stops the program from starting.
    EXPECT_FALSE(runner.RunAndWait({"/bin/sh", "-c", "exit 0"}, dir_ / "missing").started);
}

TEST_F(ProcessTest, FakeRecordsCallsAndAnswersScript) {
    plat::FakeProcessRunner fake;
    fs::path output = dir_ / "out.ace";
    fake.Script(plat::ProcessResult::Exited(0), [&](const plat::FakeProcessRunner::Call& call) {
        std::ofstream(call.argv.at(2)) << "ace";
    });
    // Scripted results are used in order, and the first also runs its action, which writes the
    // file named by argv[2]; after them, every call gets the default.
    fake.Script(plat::ProcessResult::CannotStart("missing"));
    fake.SetDefault(plat::ProcessResult::Exited(3));

    EXPECT_TRUE(fake.RunAndWait({"makeace", "in.bmp", output.string()}, dir_).Succeeded());
    EXPECT_EQ(Read(output), "ace");
    EXPECT_FALSE(fake.RunAndWait({"makeace", "-zlib"}).started);
    EXPECT_EQ(fake.RunAndWait({"again"}).exitCode, 3);
    EXPECT_EQ(fake.RunAndWait({"and again"}).exitCode, 3);

    // Every call is recorded, including those answered by the default.
    ASSERT_EQ(fake.Calls().size(), 4u);
    EXPECT_EQ(fake.Calls()[0].argv,
              (std::vector<std::string>{"makeace", "in.bmp", output.string()}));
    EXPECT_EQ(fake.Calls()[0].workingDir, dir_);
    EXPECT_EQ(fake.Calls()[1].argv, (std::vector<std::string>{"makeace", "-zlib"}));
}

}  // namespace
