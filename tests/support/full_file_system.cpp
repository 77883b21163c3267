/*
 * Runs a program inside a mount namespace of its own, where the mount point holds a filled tmpfs.
 * FullFileSystemLauncher builds the unshare command that runs the script with the size as $1 and
 * the mount point as $2. StartOnFullFileSystem appends the program and its arguments, which the
 * script execs after `shift 2`, and waits for the script's "full" line.
 */
#include "tests/support/full_file_system.h"

#include <unistd.h>

namespace test_support {
namespace {

// Mounts the tmpfs, fills it, says so on its first line and becomes the program.
constexpr const char* kScript =
    "mount -t tmpfs -o size=\"$1\" orvandel-full \"$2\" || exit 97\n"
    "head -c \"$1\" /dev/zero > \"$2/.fill\" 2>/dev/null\n"
    "echo full\n"
    "shift 2\n"
    "exec \"$@\"\n";

}  // namespace

std::vector<std::string> FullFileSystemLauncher(const std::filesystem::path& mountPoint,
                                                std::size_t size) {
    // Private propagation keeps the tmpfs mount from reaching the test's own namespace.
    std::vector<std::string> line = {"/usr/bin/unshare", "--mount", "--propagation", "private"};
    // Without root, mapping the caller to root in a new user namespace gives mount the privilege
    // it needs.
    if (::geteuid() != 0) {
        line.push_back("--user");
        line.push_back("--map-root-user");
    }
    // "sh" becomes $0, so the size and the mount point land in $1 and $2.
    for (const char* word : {"/bin/sh", "-c", kScript, "sh"})
        line.push_back(word);
    line.push_back(std::to_string(size));
    line.push_back(mountPoint.string());
    return line;
}

std::unique_ptr<HelperProcess> StartOnFullFileSystem(const std::filesystem::path& mountPoint,
                                                     std::size_t size, const std::string& program,
                                                     const std::vector<std::string>& args,
                                                     const std::vector<std::string>& extraEnv) {
    std::vector<std::string> line = FullFileSystemLauncher(mountPoint, size);
    // HelperProcess takes the program apart from its arguments, so unshare is split off the front.
    const std::string launcher = line.front();
    line.erase(line.begin());
    line.push_back(program);
    line.insert(line.end(), args.begin(), args.end());
    auto child = std::make_unique<HelperProcess>(launcher, line, extraEnv);
    // With no "full" line (the script exits 97 when mount fails, or the read times out), the child
    // is destroyed, which kills it if it still runs.
    if (child->Expect("full") == std::nullopt) return nullptr;
    return child;
}

}  // namespace test_support
