#pragma once

// Runs the tintweave program as a user would, in a folder of its own, and
// collects its standard output, standard error and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/read_file.hpp"

namespace tintweave::testing {

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct outcome {
  int status;  // the exit status; 128 + N when killed by signal N
  std::string out;
  std::string err;
};

class cli_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tintweave-cli-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // `args` are passed through the shell as they stand (quote them yourself).
  // Standard input is never the terminal ctest may have been started from.
  outcome run(const std::string& args, const std::string& stdin_file = "/dev/null") {
    return shell("\"$TW\" " + args + " <'" + stdin_file + "'");
  }

  // Runs a bash script in the folder with $TW naming the program; standard
  // output and error go to files unless the script sends them elsewhere.
  outcome shell(const std::string& script) {
    write_file(dir / "script.sh", script + "\n");
    const std::filesystem::path out = dir / "stdout", err = dir / "stderr";
    const std::string command = "cd '" + dir.string() + "' && TW='" TINTWEAVE_EXE "' bash ./script.sh >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove(dir / "script.sh");
    return {status, read_file(out), read_file(err)};
  }

  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    write_file(dir / name, bytes);
    return dir / name;
  }

  // Names in the folder other than the ones the fixture or the test made.
  std::vector<std::string> leftovers(std::initializer_list<std::string> expected) const {
    std::vector<std::string> extra;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "stdout" && name != "stderr" && std::find(expected.begin(), expected.end(), name) == expected.end()) {
        extra.push_back(name);
      }
    }
    return extra;
  }

  std::filesystem::path dir;
};

}  // namespace tintweave::testing
