// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The manual page docs/ex-sony.1 describes every command and every option that the program's
// --help shows, each option under its own command.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"

namespace {

/// The lines of a --help text's section ("Options:", "Subcommands:") up to its blank line.
std::vector<std::string> HelpSection(const std::string& help, const std::string& heading) {
    std::vector<std::string> lines;
    std::istringstream in(help);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == heading) {
            inside = true;
        } else if (inside && line.empty()) {
            break;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

/// The option names an "Options:" section lists: "-o,--output FILE" gives -o and --output.
std::set<std::string> HelpOptions(const std::string& help) {
    std::set<std::string> names;
    const std::regex name("(-{1,2}[A-Za-z0-9][A-Za-z0-9-]*)");
    for (const std::string& line : HelpSection(help, "Options:")) {
        if (line.rfind("  -", 0) != 0) {
            continue;  // a description carried to its own line
        }
        std::istringstream words(line);
        std::string first;
        words >> first;
        for (auto it = std::sregex_iterator(first.begin(), first.end(), name);
             it != std::sregex_iterator(); ++it) {
            names.insert((*it)[1]);
        }
    }
    return names;
}

/// The command names a "Subcommands:" section lists.
std::vector<std::string> HelpCommands(const std::string& help) {
    std::vector<std::string> commands;
    for (const std::string& line : HelpSection(help, "Subcommands:")) {
        std::istringstream words(line);
        std::string command;
        if (line.rfind("  ", 0) == 0 && words >> command) {
            commands.push_back(command);
        }
    }
    return commands;
}

/// The manual page as plain text: roff's escaped hyphens and font changes removed.
std::string ManualText() {
    std::ifstream file(std::string(EXSONY_SOURCE_DIR) + "/docs/ex-sony.1");
    std::stringstream roff;
    roff << file.rdbuf();
    std::string text = std::regex_replace(roff.str(), std::regex(R"(\\-)"), "-");
    return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

/// The subsections of the manual's OPTIONS section, by their heading (".SS export").
std::map<std::string, std::string> OptionSubsections(const std::string& manual) {
    std::map<std::string, std::string> subsections;
    std::istringstream in(manual);
    std::string line;
    bool inOptions = false;
    std::string current;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
            current.clear();
        } else if (inOptions && line.rfind(".SS ", 0) == 0) {
            current = line.substr(4);
        } else if (inOptions && !current.empty()) {
            subsections[current] += line + "\n";
        }
    }
    return subsections;
}

/// Whether `text` holds `option` as a whole word (--broll is not found in --broll-output).
bool Mentions(const std::string& text, const std::string& option) {
    const std::regex word("(^|[^A-Za-z0-9-])" + option + "($|[^A-Za-z0-9-])");
    return std::regex_search(text, word);
}

std::string Help(const std::vector<std::string>& args) {
    ProgramRun run = RunExSony(args, {});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

TEST(ManualPage, DescribesEveryCommandAndEveryOptionUnderItsCommand) {
    const std::string manual = ManualText();
    ASSERT_NE(manual.find(".TH EX-SONY 1"), std::string::npos) << "docs/ex-sony.1 not read";
    const std::map<std::string, std::string> subsections = OptionSubsections(manual);
    ASSERT_TRUE(subsections.count("Every command"));
    const std::string& everyCommand = subsections.at("Every command");

    const std::string programHelp = Help({"--help"});
    const std::vector<std::string> commands = HelpCommands(programHelp);
    ASSERT_FALSE(commands.empty()) << programHelp;
    for (const std::string& option : HelpOptions(programHelp)) {
        EXPECT_TRUE(Mentions(everyCommand, option))
            << "ex-sony " << option << " is not under \"Options / Every command\"";
    }

    for (const std::string& command : commands) {
        EXPECT_TRUE(Mentions(manual, "ex-sony " + command))
            << "ex-sony " << command << " is not in the synopsis";
        const std::string help = Help({command, "--help"});
        const std::set<std::string> options = HelpOptions(help);
        EXPECT_TRUE(options.count("--help")) << "options not found in\n" << help;
        const auto own = subsections.find(command);
        for (const std::string& option : options) {
            const bool described = Mentions(everyCommand, option) ||
                                   (own != subsections.end() && Mentions(own->second, option));
            EXPECT_TRUE(described) << "ex-sony " << command << " " << option
                                   << " is not under \"Options / " << command << "\"";
        }
    }
}

TEST(ManualPage, CarriesTheVersionTheProgramPrints) {
    ProgramRun run = RunExSony({"--version"}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.rfind("ex-sony ", 0), 0u) << run.out;
    const std::string version = run.out.substr(0, run.out.find('\n'));
    std::istringstream manual(ManualText());
    std::string line;
    while (std::getline(manual, line) && line.rfind(".TH ", 0) != 0) {
    }
    EXPECT_NE(line.find('"' + version + '"'), std::string::npos)
        << "the manual's title line \"" << line << "\" does not say \"" << version << "\"";
}

}  // namespace
