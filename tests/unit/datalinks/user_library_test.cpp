/*
 * Checks what loading the user function library does when no function can be obtained. Each test
 * prepares a private folder, calls the loader and expects both the module and the function to come
 * back as 0. Console text is expected in one case alone: a file that loads but does not export
 * MYUSER. The folder is passed in explicitly except in the last test, where USERDLLLOAD picks it.
 */
#include "engine/datalinks/user_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/test_host.h"

namespace {

namespace fs = std::filesystem;

class UserLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("kesmo_userlib_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        testhost::clear();
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(UserLibrary, AbsentLibraryIsSilentAndLeavesNoFunction) {
    // Both outputs start at 99, so the zeros below can only have been written by the loader.
    std::int64_t module = 99, function = 99;
    loadUserLibraryFrom(folder_.string(), &module, &function);
    EXPECT_EQ(module, 0);
    EXPECT_EQ(function, 0);
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(UserLibrary, LibraryWithoutTheExportIsReportedOnceAndNotKept) {
    // Any real shared library lacking MYUSER will do: the math library's own file.
    Dl_info info{};
    // The typed pointer picks the double overload of erf, and its address lets dladdr name the
    // library file that holds it.
    double (*probe)(double) = &::erf;
    ASSERT_NE(dladdr(reinterpret_cast<void*>(probe), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    fs::copy_file(info.dli_fname, folder_ / std::string(USERLIBNAME));

    // A trailing slash must lead to the same file. Clearing the output in each pass makes the
    // message count once per call.
    for (const std::string& dir : {folder_.string(), folder_.string() + "/"}) {
        testhost::clear();
        std::int64_t module = 99, function = 99;
        loadUserLibraryFrom(dir, &module, &function);
        EXPECT_EQ(module, 0);
        EXPECT_EQ(function, 0);
        EXPECT_EQ(testhost::output(),
                  "KESMO was unable to locate exported function MYUSER in libmyuser.so.\n");
    }
}

TEST_F(UserLibrary, UnloadableFileIsSilent) {
    {
        std::FILE* f = std::fopen((folder_ / std::string(USERLIBNAME)).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a library", f);
        std::fclose(f);
    }
    std::int64_t module = 99, function = 99;
    loadUserLibraryFrom(folder_.string(), &module, &function);
    EXPECT_EQ(module, 0);
    EXPECT_EQ(function, 0);
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(UserLibrary, OnlyTheProgramFolderIsSearched) {
    // A library in the working folder is not the program's: the test program's folder
    // has none, so nothing is loaded even with one in the current directory.
    const fs::path old = fs::current_path();
    fs::current_path(folder_);
    Dl_info info{};
    double (*probe)(double) = &::erf;
    ASSERT_NE(dladdr(reinterpret_cast<void*>(probe), &info), 0);
    fs::copy_file(info.dli_fname, folder_ / std::string(USERLIBNAME));
    std::int64_t module = 99, function = 99;
    USERDLLLOAD(&module, &function);
    // The working folder is process-wide and has to be restored before TearDown deletes folder_.
    fs::current_path(old);
    EXPECT_EQ(module, 0);
    EXPECT_EQ(function, 0);
    EXPECT_EQ(testhost::output(), "");
}

}  // namespace
