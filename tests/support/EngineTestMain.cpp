// GoogleTest entry for the engine's tests, which need no Qt: each test process runs with
// a private temporary HOME, so that no test reaches the real user folders or the files
// of the other test processes running beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>  // mkdtemp, setenv

#include "CrashBacktrace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    orvelo::test::printBacktraceOnCrash();
    std::string home = (std::filesystem::temp_directory_path() / "orvelo-engine-test-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) {
        std::perror("a private HOME for the test process could not be made");
        return EXIT_FAILURE;
    }
    setenv("HOME", home.c_str(), 1);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
