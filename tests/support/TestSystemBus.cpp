#include "TestSystemBus.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace orvelo::test::testSystemBus {
namespace {

// The process's folder for the link, removed as the process ends.
struct LinkFolder {
    LinkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvelo-bus-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        socketPath = path + "/system_bus_socket";
        address = "unix:path=" + socketPath;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~LinkFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }

    std::string path;
    std::string socketPath;
    std::string address;
};

LinkFolder& linkFolder() {
    static LinkFolder folder;
    return folder;
}

}  // namespace

const std::string& address() { return linkFolder().address; }

void linkTo(const std::string& socketPath) {
    const LinkFolder& folder = linkFolder();
    // Made beside and renamed over, so a client never finds the path missing midway.
    const std::string fresh = folder.socketPath + ".new";
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    std::filesystem::create_symlink(socketPath, fresh, ignored);
    std::filesystem::rename(fresh, folder.socketPath, ignored);
}

void unlink() {
    std::error_code ignored;
    std::filesystem::remove(linkFolder().socketPath, ignored);
}

}  // namespace orvelo::test::testSystemBus
