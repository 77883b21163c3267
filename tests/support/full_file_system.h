// A program run on a full file system: the child sees a folder that is a small tmpfs of its own,
// filled to its last block, while everything else stays as the test has it. The mount lives in a
// mount namespace of the child alone (in a user namespace too when the test does not run as
// root), so the machine never sees it and it goes when the child ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/helper_process.h"

namespace test_support {

// The program and arguments that run the program given after them with `mountPoint` (an empty
// folder of the test's) a full file system of `size` bytes. Once the file system is made and
// filled the child writes the line "full"; without it (this machine lets the test make no such
// mount) the child ends and the caller skips.
std::vector<std::string> FullFileSystemLauncher(const std::filesystem::path& mountPoint,
                                                std::size_t size);

// Starts `program` with `args` and `extraEnv` (as HelperProcess takes them) through that launcher,
// past its line "full"; null when the mount could not be made.
std::unique_ptr<HelperProcess> StartOnFullFileSystem(const std::filesystem::path& mountPoint,
                                                     std::size_t size, const std::string& program,
                                                     const std::vector<std::string>& args,
                                                     const std::vector<std::string>& extraEnv = {});

}  // namespace test_support
