/*
 * Sets the environment variables that decide the user's folders and compares the paths that come
 * back. The folders are asked for again after each change, so the lookups must read the
 * environment on every call and not keep an earlier answer.
 */
#include "platform/user_dirs/user_dirs.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zyn::platform {

namespace {

// Keeps an unset variable (null) apart from one that is set but empty; the cases use both.
void set_or_unset(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(UserDirs, FollowTheXdgVariablesOrTheHomeDefaults)
{
    test_support::TempHome home;  // restores HOME and both XDG variables afterwards
    struct Case {
        const char* home;
        const char* config;  // nullptr: unset
        const char* data;
        const char* expected_app_data;
        const char* expected_documents;
    };
    // Empty and relative XDG values are ignored in favour of the home defaults. Trailing slashes
    // are dropped, but a home of "/" must still give "/.config".
    const Case cases[] = {
        {"/home/u", "/cfg", "/dat", "/cfg", "/dat"},
        {"/home/u", nullptr, nullptr, "/home/u/.config", "/home/u/.local/share"},
        {"/home/u/", "", "", "/home/u/.config", "/home/u/.local/share"},
        {"/home/u", "relative/cfg", "relative/dat", "/home/u/.config", "/home/u/.local/share"},
        {"/home/u", "/cfg/", "/dat//", "/cfg", "/dat"},
        {"/", nullptr, nullptr, "/.config", "/.local/share"},
    };
    for (const Case& c : cases) {
        set_or_unset("HOME", c.home);
        set_or_unset("XDG_CONFIG_HOME", c.config);
        set_or_unset("XDG_DATA_HOME", c.data);
        EXPECT_EQ(platform::get_app_data_folder(), c.expected_app_data) << c.home << " " << (c.config ? c.config : "-");
        EXPECT_EQ(platform::get_documents_folder(), c.expected_documents) << c.home << " " << (c.data ? c.data : "-");
    }
}

TEST(UserDirs, TempFolderComesFromTmpdirWhenAbsolute)
{
    const char* old = std::getenv("TMPDIR");
    // Copied because changing the variable can invalidate the text getenv returned; afterwards the
    // old pointer is only tested for null.
    const std::string saved = old ? old : "";
    struct Case {
        const char* tmpdir;
        const char* expected;
    };
    const Case cases[] = {
        {"/var/tmp/", "/var/tmp"},
        {"relative", "/tmp"},
        {"", "/tmp"},
        {nullptr, "/tmp"},
    };
    for (const Case& c : cases) {
        set_or_unset("TMPDIR", c.tmpdir);
        EXPECT_EQ(platform::get_temp_folder(), c.expected) << (c.tmpdir ? c.tmpdir : "unset");
    }
    set_or_unset("TMPDIR", old ? saved.c_str() : nullptr);
}

}  // namespace

}  // namespace zyn::platform
