// The DOS environment: which command processor COMSPEC names, and what else
// of the host's environment the PC passes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "pc/exec/exec.h"
#include "pc/internal.h"

namespace {

PcConfig config_with(const std::map<std::string, std::string>& env) {
    PcConfig c;
    c.getenv = [env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    return c;
}

std::optional<std::string> dos_env(const char* name) {
    const char* v = pc_getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

TEST(DosEnvironment, ComspecComesFromComspecThenShellThenBinSh) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> host;
        std::optional<std::string> comspec;
    };
    const Case cases[] = {
        {"COMSPEC set", {{"COMSPEC", "/bin/bash"}, {"SHELL", "/bin/zsh"}}, "/bin/bash"},
        {"COMSPEC unset, SHELL set", {{"SHELL", "/bin/zsh"}}, "/bin/zsh"},
        {"neither", {}, "/bin/sh"},
        {"SHELL empty", {{"SHELL", ""}}, "/bin/sh"},
        {"COMSPEC empty", {{"COMSPEC", ""}, {"SHELL", "/bin/bash"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(pc_env_init(config_with(c.host), error)) << c.what;
        EXPECT_EQ(dos_env("COMSPEC"), c.comspec) << c.what;
        if (c.comspec) {
            ASSERT_FALSE(pc_env_entries().empty());
            EXPECT_EQ(pc_env_entries().front(), "COMSPEC=" + *c.comspec) << c.what;
        } else {
            for (const std::string& e : pc_env_entries()) EXPECT_NE(e.rfind("COMSPEC=", 0), 0u) << c.what;
        }
    }
}

TEST(DosEnvironment, OnlyWhatThePcSeesPassesOn) {
    // The host process has a variable the PC's environment does not show: it
    // must not leak in. PATH and PS1 given to the PC do pass on.
    ::setenv("FRAKT_ENV_TEST_HIDDEN", "x", 1);
    std::string error;
    ASSERT_TRUE(pc_env_init(config_with({{"PATH", "/usr/bin:/bin"}, {"PS1", "$ "}, {"LANG", ""}}), error));
    EXPECT_EQ(dos_env("PATH"), "/usr/bin:/bin");
    EXPECT_EQ(dos_env("PS1"), "$ ");
    EXPECT_EQ(dos_env("LANG"), "");  // set but empty stays set
    EXPECT_EQ(dos_env("FRAKT_ENV_TEST_HIDDEN"), std::nullopt);
    EXPECT_EQ(dos_env("HOME"), std::nullopt);
    EXPECT_EQ(dos_env(""), std::nullopt);
    EXPECT_EQ(dos_env("PATH=/usr/bin"), std::nullopt);
    EXPECT_EQ(dos_env("PAT"), std::nullopt);
    EXPECT_EQ(dos_env("path"), std::nullopt);  // names are exact
    ::unsetenv("FRAKT_ENV_TEST_HIDDEN");
}

TEST(DosEnvironment, WithoutAGetterTheHostEnvironmentPassesWhole) {
    ::setenv("FRAKT_ENV_TEST_SEEN", "ja", 1);
    PcConfig c;
    std::string error;
    ASSERT_TRUE(pc_env_init(c, error));
    EXPECT_EQ(dos_env("FRAKT_ENV_TEST_SEEN"), "ja");
    ::unsetenv("FRAKT_ENV_TEST_SEEN");
    // A second init starts from scratch.
    ASSERT_TRUE(pc_env_init(config_with({}), error));
    EXPECT_EQ(dos_env("FRAKT_ENV_TEST_SEEN"), std::nullopt);
    EXPECT_EQ(dos_env("COMSPEC"), "/bin/sh");
}

}  // namespace
