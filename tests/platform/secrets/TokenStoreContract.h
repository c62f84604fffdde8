/*
 * Runs the same checks against every TokenStore implementation: each test parameter is a named
 * factory giving a fresh store, and expectRoundTrips requires that store to start empty, keep only
 * the latest save and end empty after clear.
 */
#pragma once

#include "core/identity/TokenStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace pelimo::test {

// What every token store promises its callers, run against each implementation.
struct TokenStoreMaker {
    std::string name;
    std::function<std::unique_ptr<TokenStore>()> make;
};

// gtest prints the parameter by its name when a check fails.
inline void PrintTo(const TokenStoreMaker& maker, std::ostream* out)
{
    *out << maker.name;
}

class TokenStoreContract : public ::testing::TestWithParam<TokenStoreMaker> {};

inline void expectRoundTrips(TokenStore& store)
{
    EXPECT_EQ(store.load(), TokenLoad::absent());
    EXPECT_EQ(store.token(), std::nullopt);

    store.clear(); // nothing stored: no effect, no failure
    EXPECT_EQ(store.load(), TokenLoad::absent());

    // The non-ASCII suffix checks that multi-byte text comes back byte for byte.
    EXPECT_TRUE(store.save("first-토큰"));
    EXPECT_EQ(store.load(), TokenLoad::found("first-토큰"));
    EXPECT_TRUE(store.save("second"));
    EXPECT_EQ(store.load(), TokenLoad::found("second"));
    EXPECT_EQ(store.token(), "second");

    store.clear();
    EXPECT_EQ(store.load(), TokenLoad::absent());
}

} // namespace pelimo::test
