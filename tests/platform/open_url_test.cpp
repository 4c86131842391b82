// Which texts count as web addresses for the desktop's opener.
#include "platform/os/open_url.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::platform {
namespace {

struct AddressCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores, as GoogleTest demands.
  const char* name;
  std::string address;
  bool web;
};

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyPlainHttpAndHttps) {
  EXPECT_EQ(IsWebAddress(GetParam().address), GetParam().web) << GetParam().address;
}

// The scheme may be in capitals, but a host has to follow the two slashes directly. A blank,
// quote, backtick, newline or non-ASCII byte rules the address out even after a good host, and so
// does anything ahead of the scheme. The long case has 17 + 2048 = 2065 characters, all of them
// allowed ones, so only its length can make it fail.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    ::testing::Values(AddressCase{"Http", "http://example.com/", true},
                      AddressCase{"HttpsWithQuery", "https://example.com/a?b=c&d=%20#top", true},
                      AddressCase{"SchemeInCapitals", "HTTPS://EXAMPLE.COM", true},
                      AddressCase{"NoHost", "http://", false},
                      AddressCase{"SlashForHost", "https:///etc/passwd", false},
                      AddressCase{"File", "file:///etc/passwd", false},
                      AddressCase{"Path", "/usr/bin/xterm", false},
                      AddressCase{"Relative", "readme.txt", false},
                      AddressCase{"JavaScript", "javascript:alert(1)", false},
                      AddressCase{"Blank", "http://a.example/ x", false},
                      AddressCase{"Quote", "http://a.example/\"x", false},
                      AddressCase{"Backtick", "http://a.example/`id`", false},
                      AddressCase{"NewLine", "http://a.example/\nx", false},
                      AddressCase{"NonAscii", "http://a.example/\x82\xa0", false},
                      AddressCase{"TooLong", "http://a.example/" + std::string(2048, 'a'), false},
                      AddressCase{"OptionLike", "-http://a.example", false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orvo::platform
