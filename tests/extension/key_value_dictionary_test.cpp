// The extension's dictionary over the key=value text format.

#include "extension/key_value_dictionary.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyValueDictionaryTest, AccessorsFollowKeyOrder)
{
    KeyValueDictionary dictionary;
    dictionary.set_string(EngineString("b"), EngineString("two"));
    dictionary.set_int(EngineString("a"), -5);
    dictionary.set_string(EngineString("c"), EngineString("99999999999"));
    const EngineString fallback("none");
    EXPECT_EQ(dictionary.count(), 3);
    EXPECT_TRUE(dictionary.key_at(-3, fallback) == "a");
    EXPECT_TRUE(dictionary.key_at(1, fallback) == "b");
    EXPECT_TRUE(dictionary.key_at(3, fallback) == "none");
    EXPECT_EQ(dictionary.get_int(EngineString("a"), 0), -5);
    EXPECT_EQ(dictionary.get_int(EngineString("b"), 7), 0);           // no digits
    EXPECT_EQ(dictionary.get_int(EngineString("c"), 0), 2147483647);  // saturated
    EXPECT_EQ(dictionary.get_int(EngineString("x"), 7), 7);
    EXPECT_EQ(&dictionary.get_string(EngineString("x"), fallback), &fallback);
    dictionary.remove(EngineString("b"));
    dictionary.remove(EngineString("missing"));
    EXPECT_FALSE(dictionary.contains(EngineString("b")));
    EXPECT_EQ(dictionary.count(), 2);
}

TEST(KeyValueDictionaryTest, TextRoundTrip)
{
    TempHome home;
    KeyValueDictionary dictionary;
    dictionary.set_string(EngineString("MoveForward[0]"), EngineString("17"));
    dictionary.set_string(EngineString("MoveForward[0][0]"), EngineString("-1"));
    const EngineString path((home.path() + "/keys.txt").c_str());
    dictionary.save_text(path);

    const KeyValueDictionary loaded(path);
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_TRUE(loaded.get_string(EngineString("MoveForward[0]"), EngineString()) == "17");
    KeyValueDictionary untouched;
    untouched.set_int(EngineString("kept"), 1);
    EXPECT_FALSE(untouched.load_text(EngineString((home.path() + "/missing.txt").c_str())));
    EXPECT_EQ(untouched.count(), 1);
}

}  // namespace
