// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The program run in a folder of its own, for the tests of reading Sony lists back.
#pragma once

#include <filesystem>
#include <string>

/// A temporary folder that is the working directory and the stored-choices home of the
/// program runs in it; removed afterwards.
class SonyRunFolder {
  public:
    SonyRunFolder();
    ~SonyRunFolder();
    SonyRunFolder(const SonyRunFolder&) = delete;
    SonyRunFolder& operator=(const SonyRunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Runs `ex-sony ARGUMENTS` here; returns the exit status, with standard output and error.
    int Run(const std::string& arguments, std::string* out = nullptr, std::string* err = nullptr);
    std::string Read(const std::string& name) const;
    void Write(const std::string& name, const std::string& bytes) const;
    bool Has(const std::string& name) const;

  private:
    std::filesystem::path path_;
};
