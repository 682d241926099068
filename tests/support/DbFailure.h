#pragma once
// The engine's refusal of a call, caught for a test to look at.

#include "platform/db/DbError.h"

#include <optional>

namespace kalto::test {

// The failure of a call, or nullopt when it succeeded.
template <typename F>
std::optional<db::DbError> failureOf(F&& call)
{
    try {
        call();
    } catch (const db::DbError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace kalto::test
