#pragma once
// Whether the tests run in an AddressSanitizer build, which reserves far
// more address space than any limit a test sets: such tests leave the limit.

namespace kalto::test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace kalto::test
