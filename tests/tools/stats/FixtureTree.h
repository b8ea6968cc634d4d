#pragma once

// A folder standing for "/" in the samplers' tests: kernel files written as the kernel writes them.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvelo::test {

class FixtureTree {
public:
    std::filesystem::path root() const { return folder_.path().toStdString(); }

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = root() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void link(const std::string& relative, const std::string& target) const {
        const std::filesystem::path file = root() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_symlink(target, file);
    }

private:
    QTemporaryDir folder_;
};

}  // namespace orvelo::test
